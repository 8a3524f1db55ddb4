#include "serial/PortMap.h"

#include "serial/EscapedText.h"
#include "serial/OutsideFile.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Where the tests and the demo put their ports; empty for the system's own.
QString DeviceDirVariable()
{
    return qEnvironmentVariable("VX3915_DEVICE_DIR");
}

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

QString PortDeviceFolder()
{
    const QString folder = DeviceDirVariable();
    return folder.isEmpty() ? QStringLiteral("/dev") : folder;
}

QString DevicePathForPort(int n)
{
    return DevicePathForPort(n, DeviceDirVariable());
}

namespace {

constexpr int LastBuiltInPort = DefaultTable[0].lastPort;
// A sysfs attribute is at most a page.
constexpr qsizetype SysfsNameAtMost = 4096;

bool IsDeviceDirSet()
{
    return !DeviceDirVariable().isEmpty();
}

// The adapter's name as its USB device tells it: the "product" of the USB device above the
// tty in sysfs. Read from files; the device itself is not touched.
QString UsbProductOf(const QString &systemPath)
{
    QDir device(QFileInfo(QStringLiteral("/sys/class/tty/") + QFileInfo(systemPath).fileName()
                          + QStringLiteral("/device"))
                    .canonicalFilePath());
    if (device.path().isEmpty() || device.path() == QLatin1String("."))
        return {};
    for (int level = 0; level < 4; ++level) {
        const OutsideFile product =
            ReadOutsideFile(device.filePath(QStringLiteral("product")), {.atMost = SysfsNameAtMost});
        if (product.state == OutsideFile::State::Read)
            return EscapeControlCharacters(QString::fromUtf8(product.bytes).trimmed());
        if (!device.cdUp())
            break;
    }
    return {};
}

} // namespace

bool BuiltInPortPresent(const QString &sysfsTtyDir)
{
    const OutsideFile type = ReadOutsideFile(sysfsTtyDir + QStringLiteral("/type"), {.atMost = SysfsNameAtMost});
    // Without the kernel's record the port cannot be told from a ghost; listing it is harmless,
    // opening it to find out is not.
    if (type.state != OutsideFile::State::Read)
        return true;
    bool ok = false;
    const int uartType = type.bytes.trimmed().toInt(&ok);
    return !ok || uartType != 0;
}

QList<int> PresentPorts()
{
    QList<int> present;
    for (int n = FirstPortNumber; n <= LastPortNumber; ++n) {
        if (PortExists(n))
            present << n;
    }
    return present;
}

bool PortExists(int n)
{
    const QString path = DevicePathForPort(n);
    if (path.isEmpty())
        return false;
    // Opening a tty raises DTR and RTS, and closing drops them: that resets boards on ports the
    // operator never chose. Presence is decided from the node and the kernel's records alone.
    struct stat node {};
    if (::stat(path.toLocal8Bit().constData(), &node) != 0) {
        // A folder on the way that the user may not enter: listed, and Connect says why.
        return errno == EACCES;
    }
    if (!S_ISCHR(node.st_mode))
        return false;
    // The serial driver makes ttyS nodes whether or not a UART sits behind them.
    if (n <= LastBuiltInPort && !IsDeviceDirSet())
        return BuiltInPortPresent(QStringLiteral("/sys/class/tty/") + QFileInfo(path).fileName());
    return true;
}

QString PortEntryText(int n)
{
    return QStringLiteral("COM") + QString::number(n);
}

QString ShownPortName(int n, const QString &pathText)
{
    return n > 0 ? PortEntryText(n) : pathText;
}

QString PortWithDeviceText(int n, const QString &devicePath)
{
    return PortEntryText(n) + QStringLiteral(" (") + devicePath + QLatin1Char(')');
}

QString AdapterDescription(int n)
{
    // Not QSerialPortInfo: to list built-in ports it opens each of them.
    const QString systemPath = QFileInfo(DevicePathForPort(n)).canonicalFilePath();
    return systemPath.isEmpty() ? QString() : UsbProductOf(systemPath);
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
