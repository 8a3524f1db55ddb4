#include "protocol/Ipv4Text.h"

#include "protocol/Spaces.h"

#include <arpa/inet.h>

namespace protocol {

namespace {

// One octet as an operator writes it: 1 to 3 decimal digits, 0 to 255, no leading zero but
// in "0" itself. inet_addr would read "010" as octal 8 and "0x0a" as hexadecimal.
bool IsDecimalOctet(QStringView part)
{
    if (part.isEmpty() || part.size() > 3)
        return false;
    int value = 0;
    for (const QChar c : part) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value <= 255 && (part.size() == 1 || part.front() != u'0');
}

// Four dot-separated decimal octets; inet_addr also takes "10.1" (10.0.0.1) and other forms
// that read as a different address than the one typed.
bool IsDottedQuad(QStringView text)
{
    qsizetype parts = 0;
    for (const QStringView part : text.tokenize(u'.')) {
        if (++parts > 4 || !IsDecimalOctet(part))
            return false;
    }
    return parts == 4;
}

} // namespace

std::optional<QByteArray> IpToLong(const QString &text)
{
    const QStringView trimmed = TrimSpaces(text);
    if (!IsDottedQuad(trimmed))
        return std::nullopt;
    // For a dotted quad inet_addr gives the octets in written order (network byte order); its
    // all-ones refusal cannot occur, and 255.255.255.255 is meant as written.
    const in_addr_t address = inet_addr(trimmed.toLatin1().constData());
    return QByteArray(reinterpret_cast<const char *>(&address), sizeof address);
}

} // namespace protocol
