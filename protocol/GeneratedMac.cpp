#include "protocol/GeneratedMac.h"

namespace protocol {

QString GeneratedMacText(const QDateTime &localTime)
{
    // Four-digit year first, then the century digits dropped.
    QString mac = localTime.toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss")).mid(2, 17);
    // Read as hexadecimal, an odd year makes the first byte a group (multicast) address,
    // which no device may use: clear that bit. The digit stays decimal (5 becomes 4).
    const int lastYearDigit = mac.at(1).digitValue();
    if (lastYearDigit % 2 != 0)
        mac[1] = QChar(u'0' + lastYearDigit - 1);
    return mac;
}

} // namespace protocol
