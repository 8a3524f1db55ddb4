#include "serial/PortName.h"

#include "serial/PortMap.h"
#include "serial/Printable.h"

namespace {

// The port number of "COMn" with n in 1 to 16 written in plain digits; 0 for anything else.
int PortNumberOfName(QStringView digits)
{
    if (digits.isEmpty() || digits.size() > 2)
        return 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return 0;
    }
    const int n = digits.toInt();
    return n >= FirstPortNumber && n <= LastPortNumber ? n : 0;
}

} // namespace

std::optional<PortName> ParsePortName(const QString &text)
{
    if (text.contains(QLatin1Char('/')))
        return PortName{0, text, Printable(text)};
    if (!text.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return std::nullopt;
    const int n = PortNumberOfName(QStringView(text).mid(3));
    // Every other COM name is told the same: it is not a port of this program.
    if (n == 0)
        return PortName{0, {}, Echoed(text)};
    const QString path = DevicePathForPort(n);
    return PortName{n, path, PortWithDeviceText(n, path)};
}

QString ShownName(const PortName &port)
{
    return ShownPortName(port.number, port.label);
}
