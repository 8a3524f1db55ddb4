#include "protocol/Ipv4Text.h"

#include "protocol/Spaces.h"

#include <arpa/inet.h>

namespace protocol {

std::optional<QByteArray> IpToLong(const QString &text)
{
    const QStringView trimmed = TrimSpaces(text);
    // Characters beyond Latin-1 become '?', which inet_addr rejects like any other stray
    // character.
    const QByteArray latin1 = trimmed.toLatin1();
    const in_addr_t address = inet_addr(latin1.constData());
    // inet_addr answers all ones both for the broadcast address and for a text it rejects;
    // only the broadcast address written out is meant.
    if (address == INADDR_NONE && trimmed != u"255.255.255.255")
        return std::nullopt;
    // Network byte order: the bytes in memory are the octets in written order.
    return QByteArray(reinterpret_cast<const char *>(&address), sizeof address);
}

} // namespace protocol
