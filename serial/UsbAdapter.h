#pragma once

#include <QString>

// The USB device behind a tty, as sysfs records it: what a udev rule matches it by.
struct UsbAdapter {
    QString vendorId;  // "0403", idVendor
    QString productId; // "6001", idProduct
    QString serial;    // empty when the adapter has no serial number
    QString product;   // the adapter's own name, escaped
    bool found() const { return !vendorId.isEmpty() && !productId.isEmpty(); }
};

// Where the kernel's device records are.
inline const QString DefaultSysfsFolder = QStringLiteral("/sys");

// The USB device above the tty of devicePath (links followed) under sysfsRoot/class/tty;
// nothing found for a tty that no USB device carries (a built-in port, a pseudo-terminal).
UsbAdapter UsbAdapterOf(const QString &devicePath, const QString &sysfsRoot = DefaultSysfsFolder);

// "0403:6001 serial A10KZP3X" or "0403:6001, no serial number". Pure.
QString UsbAdapterText(const UsbAdapter &adapter);
