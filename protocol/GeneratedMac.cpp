#include "protocol/GeneratedMac.h"

namespace protocol {

QString GeneratedMacText(const QDateTime &localTime)
{
    // Four-digit year first, then the century digits dropped.
    return localTime.toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss")).mid(2, 17);
}

} // namespace protocol
