/*
 * Finds the USB device that carries a tty by walking sysfs. The device path gives the tty name,
 * the tty's class entry leads to its device folder, and the walk climbs parent folders until one
 * has idVendor. The ids, serial and product name are read from that folder. The walk stops after a
 * fixed number of levels or on leaving the sysfs root.
 */
#include "serial/UsbAdapter.h"

#include "serial/EscapedText.h"
#include "serial/OutsideFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A sysfs attribute is at most a page.
constexpr qsizetype AttributeAtMost = 4096;
// tty, USB interface, USB device: the device is two levels up; a few more for hubs' quirks.
constexpr int LevelsToTheUsbDevice = 5;

QString Attribute(const QDir &device, const char *name)
{
    // An attribute that is missing or unreadable gives an empty string. Otherwise its trailing
    // newline is trimmed and its control characters escaped.
    const OutsideFile file =
        ReadOutsideFile(device.filePath(QString::fromLatin1(name)), {.atMost = AttributeAtMost});
    if (file.state != OutsideFile::State::Read)
        return {};
    return EscapeControlCharacters(QString::fromUtf8(file.bytes).trimmed());
}

} // namespace

UsbAdapter UsbAdapterOf(const QString &devicePath, const QString &sysfsRoot)
{
    // Links are followed first, so a by-id link yields the real tty's name, such as ttyUSB0.
    const QString tty = QFileInfo(QFileInfo(devicePath).canonicalFilePath()).fileName();
    if (tty.isEmpty())
        return {};
    const QString root = QFileInfo(sysfsRoot).canonicalFilePath();
    // The class entry is a link; its canonical path is the tty's real device folder, where the
    // upward walk starts.
    const QString start = QFileInfo(sysfsRoot + QStringLiteral("/class/tty/") + tty + QStringLiteral("/device"))
                              .canonicalFilePath();
    if (root.isEmpty() || start.isEmpty())
        return {};
    QDir device(start);
    // The prefix check stops cdUp from climbing out of sysfsRoot, for example out of a test tree.
    for (int level = 0; level < LevelsToTheUsbDevice && device.path().startsWith(root + QLatin1Char('/')); ++level) {
        const QString vendor = Attribute(device, "idVendor");
        // The first folder with a vendor id is taken as the USB device. Folders without one, such
        // as the interface, are passed on upward.
        if (!vendor.isEmpty())
            return {vendor, Attribute(device, "idProduct"), Attribute(device, "serial"), Attribute(device, "product")};
        if (!device.cdUp())
            break;
    }
    return {};
}

QString UsbAdapterText(const UsbAdapter &adapter)
{
    const QString ids = adapter.vendorId + QLatin1Char(':') + adapter.productId;
    return adapter.serial.isEmpty() ? ids + QStringLiteral(", no serial number")
                                    : ids + QStringLiteral(" serial ") + adapter.serial;
}
