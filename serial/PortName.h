#pragma once

#include <QString>

#include <optional>

// The port a command works on: "COMn" mapped as in the window, or a device path.
struct PortName {
    int number = 0;     // n of COMn; 0 for a device path
    QString devicePath; // links not followed; empty for a COM name outside COM1 to COM16
    QString label;      // how messages name it: "COM3 (/dev/ttyS2)", the path, or the name
};

// "COM3" (any case) or a path with a '/'; nothing for any other text. Every other name that
// begins with COM ("COM0", "COM17", "COM 1") is a port without a device, which no open finds.
std::optional<PortName> ParsePortName(const QString &text);

// "COM3" for a mapped port, else the label: how a line of text names the port beside its speed
// and parity.
QString ShownName(const PortName &port);
