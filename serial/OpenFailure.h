#pragma once

#include "serial/DeviceAccess.h"
#include "serial/LockFile.h"

#include <QSerialPort>
#include <QString>

#include <optional>
#include <utility>

// Why a port did not open, told apart for the operator: Qt reports a missing permission,
// a port held exclusively (EBUSY) and a lock file held by another program all as
// PermissionError.
struct OpenFailure {
    enum class Cause { NoSuchPort, Missing, NotSerialPort, NoAccess, HeldExclusively, Locked, Other };
    OpenFailure() = default;
    OpenFailure(Cause why, QString text)
        : cause(why)
        , detail(std::move(text))
    {
    }
    Cause cause = Cause::Other;
    // Locked: the lock file and, when it says so, who holds it. Missing: the ports that are
    // there, "COM1, COM5". HeldExclusively: the holders seen. Other: the system's text.
    QString detail;
    DeviceAccess access;   // NoAccess: who may use it
    QString keepAwayAdvice; // HeldExclusively: how to keep a known holder away
};

// Looks at the device before opening: a port number outside the map, a path that does not
// lead to a device or leads to something else than a character device or a terminal that no
// serial driver runs (a virtual console), or a lock file that
// is not safe to read (a FIFO, a link, a huge file), which would hang or exhaust the open. Nothing when the open may go ahead.
std::optional<OpenFailure> FailureBeforeOpen(const QString &devicePath);

// Looks at the system after QSerialPort refused to open resolvedPath.
OpenFailure DiagnoseOpenFailure(const QString &resolvedPath, QSerialPort::SerialPortError error,
                                const QString &errorString);

// What can be told about a device path without opening it: not there, no access, or locked
// by a running program. Nothing when it looks free (an exclusive hold shows only at open).
std::optional<OpenFailure> FailureWithoutOpening(const QString &devicePath);


// The operator's text for a failure on port n whose device path is devicePath. Pure.
QString OpenFailureText(int n, const QString &devicePath, const OpenFailure &failure);
// The same for a port named by portLabel ("COM3 (/dev/ttyS2)", or a device path). Pure.
QString OpenFailureText(const QString &portLabel, const OpenFailure &failure);
