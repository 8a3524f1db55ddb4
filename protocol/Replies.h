#pragma once

#include <QByteArray>
#include <QString>

namespace protocol {

enum class ReplyKind {
    ConnectOk, // contains "connect ok": the handshake's answer
    Dropped,   // contains "OK": an acknowledgement, neither logged nor kept
    Kept,      // anything else: collected for the configuration report
};

// Case-sensitive substring tests on one whole receive chunk.
ReplyKind ClassifyReply(const QString &chunk);

// One byte, one character; 80 to FF decode as ISO 8859-1.
QString DecodeReply(const QByteArray &bytes);

} // namespace protocol
