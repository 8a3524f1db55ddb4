#include "protocol/Replies.h"

namespace protocol {

ReplyKind ClassifyReply(const QString &chunk)
{
    if (chunk.contains(u"connect ok"))
        return ReplyKind::ConnectOk;
    if (chunk.contains(u"OK"))
        return ReplyKind::Dropped;
    return ReplyKind::Kept;
}

QString DecodeReply(const QByteArray &bytes)
{
    // Latin-1 maps every byte to the character of the same code, NUL included, so nothing
    // the converter sends is lost or merged.
    return QString::fromLatin1(bytes);
}

} // namespace protocol
