#pragma once

#include <QString>

#include <optional>

// What the system shows of an open device right now. Qt 6.4 reports a read that found
// nothing as a ReadError with whatever errno was left over, so a failed read or write says
// nothing by itself; these facts do.
struct DeviceProbe {
    bool nodeExists = true; // the device node (links followed) is still there
    short pollEvents = 0; // revents of a poll for input with time-out 0
    int queryErrno = 0; // errno of a fresh query of the line settings; 0 when it worked
};

// Why the device is gone, in the operator's words; empty when it is still there and the
// failure was not the device's (a readiness that another read consumed, a leftover errno).
// Pure.
std::optional<QString> DeviceLossReason(const DeviceProbe &probe);

// Looks at descriptor fd of the device at path (the node that was opened).
DeviceProbe ProbeDevice(int fd, const QString &path);

// What the loss text says after the reason: the window goes on without the port and says that
// it is closed; the command line ends with the text.
enum class LossTextEnding { AtReason, PortIsClosed };

// The operator's text for the loss of the device behind portLabel ("COM3 (/dev/ttyS2)", or a
// path): "<portLabel> stopped working: <reason>.", then " The port is closed." for
// PortIsClosed. Pure.
QString DeviceLossText(const QString &portLabel, const QString &reason, LossTextEnding ending);
