#include "app/GeneratedMac.h"

QString MacTextFor(const QDateTime &localTime)
{
    // Four-digit year first, then the century digits dropped.
    return localTime.toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss")).mid(2, 17);
}
