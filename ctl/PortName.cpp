#include "ctl/PortName.h"

#include "serial/PortMap.h"

// Text containing a '/' is kept as a device path. Otherwise only "COM" followed by an unsigned
// number is accepted, because toInt alone would also take "COM+3" or "COM-1".
std::optional<PortName> ParsePortName(const QString &text)
{
    if (text.contains(QLatin1Char('/')))
        return PortName{0, text, text};
    if (!text.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return std::nullopt;
    bool ok = false;
    const int n = text.mid(3).toInt(&ok);
    if (!ok || text.mid(3).startsWith(QLatin1Char('+')) || text.mid(3).startsWith(QLatin1Char('-')))
        return std::nullopt;
    const QString path = DevicePathForPort(n);
    return PortName{n, path, PortEntryText(n) + QStringLiteral(" (") + path + QLatin1Char(')')};
}
