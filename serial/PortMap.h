#pragma once

#include <QList>
#include <QString>

// Port numbers 1 to 16 ("COM" n in the window) and the Linux devices behind them.
// With VX3915_DEVICE_DIR set, COM n is $VX3915_DEVICE_DIR/comN and nothing else is probed;
// otherwise COM1-4 are ttyS0-3, COM5-12 ttyUSB0-7, COM13-16 ttyACM0-3.

constexpr int FirstPortNumber = 1;
constexpr int LastPortNumber = 16;

// The folder that holds the ports' devices: $VX3915_DEVICE_DIR when set, else /dev.
QString PortDeviceFolder();

// The device path of port n (links not followed); empty outside 1 to 16.
QString DevicePathForPort(int n);
// The same, for a given device folder (empty: the default table). Pure.
QString DevicePathForPort(int n, const QString &deviceDir);

// True when port n's device is there, decided without opening it (an open toggles DTR and
// RTS): its path leads to a character device and, for the built-in ttyS ports, the kernel
// records a UART behind it. A device the user may not open is there: Connect says why.
// False for n <= 0 or n > 16 without touching anything.
bool PortExists(int n);
// The numbers of the ports that exist, in order.
QList<int> PresentPorts();
// For a built-in port: whether the kernel records a UART in the tty's sysfs folder ("type"
// not 0). True when there is no record to read.
bool BuiltInPortPresent(const QString &sysfsTtyDir);

// "COM" followed by n: the port's entry in the list, and its name in messages.
QString PortEntryText(int n);
// How the operator is shown a port: PortEntryText(n) for a port of the map (n > 0), else
// pathText, the path the port was given by as the caller shows it. Pure.
QString ShownPortName(int n, const QString &pathText);
// A port of the map with the device behind it, as messages name it: "COM3 (/dev/ttyS2)". Pure.
QString PortWithDeviceText(int n, const QString &devicePath);
// The adapter's description as the system knows it (the USB product name from sysfs); empty
// when it knows none.
QString AdapterDescription(int n);
// Tooltip text for the port's list entry, plain text: its device path and, where the system
// knows it, the adapter's description.
QString PortDescription(int n);
