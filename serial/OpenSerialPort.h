#pragma once

#include "serial/LineSettings.h"
#include "serial/OpenFailure.h"

#include <QString>

#include <optional>

class QSerialPort;

// The one way a port is opened: the host port (HostPort.h) of the window and of the command
// line alike opens through it. The device at devicePath is looked at first (FailureBeforeOpen), then opened by its
// real path, so that two names of one device share one lock file, at line with 8 data bits,
// 1 stop bit and no flow control; what the device sent before is dropped. On failure the port
// stays closed and the failure says why; OpenFailureText words it for the operator.
struct PortOpening {
    // The node that was opened, links followed: where to look whether the device is still
    // there. (QSerialPort's portName() drops "/dev/" from it.)
    QString openedPath;
    std::optional<OpenFailure> failure; // nothing when the port is open
};
PortOpening OpenSerialPort(QSerialPort &port, const QString &devicePath, const LineSettings &line);

// Waits, at most boundMs, until the system has sent what was written to the open port: Qt's
// close puts back the line's earlier speed at once and would catch the last frame on its way
// out. (A pseudo-terminal always reports an empty queue.)
void DrainOutput(const QSerialPort &port, int boundMs);
