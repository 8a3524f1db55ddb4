#include "serial/PortMap.h"

#include <QFileInfo>
#include <QSerialPortInfo>
#include <QtGlobal>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct TableRange {
    int firstPort;
    int lastPort;
    const char *devicePrefix;
};

// COM1-4 are the on-board UARTs, then USB-serial adapters, then USB modems (CDC ACM).
constexpr TableRange DefaultTable[] = {
    {1, 4, "/dev/ttyS"},
    {5, 12, "/dev/ttyUSB"},
    {13, 16, "/dev/ttyACM"},
};

} // namespace

QString DevicePathForPort(int n, const QString &deviceDir)
{
    if (n < FirstPortNumber || n > LastPortNumber)
        return {};
    if (!deviceDir.isEmpty())
        return deviceDir + QStringLiteral("/com") + QString::number(n);
    for (const TableRange &range : DefaultTable) {
        if (n >= range.firstPort && n <= range.lastPort)
            return QString::fromLatin1(range.devicePrefix) + QString::number(n - range.firstPort);
    }
    return {};
}

QString DevicePathForPort(int n)
{
    return DevicePathForPort(n, qEnvironmentVariable("VX3915_DEVICE_DIR"));
}

bool PortExists(int n)
{
    const QString path = DevicePathForPort(n);
    if (path.isEmpty())
        return false;
    // Opening without O_NOCTTY could make the device our controlling terminal; O_NONBLOCK keeps
    // a modem line that waits for carrier from blocking start-up. No line settings are touched.
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // A port the user may not open, or that another program holds exclusively, is still
    // listed: the list is made once, and Connect can say what to do about it.
    return errno == EACCES || errno == EPERM || errno == EBUSY;
}

QString PortEntryText(int n)
{
    return QStringLiteral("COM") + QString::number(n);
}

QString AdapterDescription(int n)
{
    const QString systemPath = QFileInfo(DevicePathForPort(n)).canonicalFilePath();
    if (systemPath.isEmpty())
        return {};
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        if (info.systemLocation() == systemPath)
            return info.description();
    }
    return {};
}

QString PortDescription(int n)
{
    QString path = DevicePathForPort(n);
    if (path.isEmpty())
        return {};
    const QString description = AdapterDescription(n);
    if (!description.isEmpty())
        return path + QStringLiteral(" (") + description + QLatin1Char(')');
    return path;
}
