#pragma once

#include <QString>

#include <optional>

// The port a command works on: "COMn" mapped as in the window, or a device path.
struct PortName {
    int number = 0;     // n of COMn; 0 for a device path
    QString devicePath; // links not followed; empty for a COM number outside the map
    QString label;      // how messages name it: "COM3 (/dev/ttyS2)" or the path
};

// "COM3" (any case) or a path with a '/'; nothing for any other text.
std::optional<PortName> ParsePortName(const QString &text);
