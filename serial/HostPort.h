#pragma once

#include "serial/DeviceLoss.h"
#include "serial/LineSettings.h"
#include "serial/OpenFailure.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <optional>

class QSerialPort;

// The most the port holds of what the device sent and no one has read yet. A report is under
// 1 KiB; a device that talks without end (line noise at the wrong speed) waits in the system's
// buffer beyond this, and no reader can be made to hold all of it.
inline constexpr qint64 hostPortHoldsAtMost = qint64{64} * 1024;

// One serial port from its open to its close, for the window's serial control and the command
// line's link alike. Its waits are serial/PortTimings.h's.
//
// Contract (times in milliseconds):
// - open() opens the device at devicePath as OpenSerialPort does and drops what the device
//   sent before; on failure the port stays closed and the failure says why. label names the
//   port in the loss text ("COM3 (/dev/ttyS2)", or a path).
// - reconfigure() gives the open port new line settings without closing it, so that its lock
//   is held throughout: it first waits (drainBeforeCloseMs at most) until what was written has
//   left the line, then drops what arrived before. False when the port is not usable or the
//   line refused; the caller then closes and opens.
// - write() hands every byte to the system, in order, nothing added, before it returns
//   (writeHandOverMs at most, for a device that stopped reading). False when the port is not
//   usable, or the device went away on the way.
// - close() waits (drainBeforeCloseMs at most) until what was written has left the line,
//   unless the device is gone, then closes.
// - waitForInput() returns true as soon as bytes wait in the port (at once when some do):
//   then at least one chunk, not necessarily all that is on its way, can be read. False at the
//   time-out, when the port is not usable, and after a failure of a device that is still there
//   (after failedWaitPauseMs, so that a caller that waits again does not spin).
// - pullWaitingInput() moves what the system holds into the port without waiting for more,
//   until deadline or until the port holds hostPortHoldsAtMost: inputArrived() is not raised again for bytes that arrived while the event
//   thread slept or sat in a handler, and they are not readable before this.
// - inputArrived() is raised for bytes that the event loop read, never from inside write(),
//   waitForInput() or pullWaitingInput().
// - A failed read or write is judged by the descriptor (DeviceLossReason), never by Qt's error
//   code: a device that is still there (a readiness that another read consumed, an errno left
//   over) has its failure cleared and reading goes on. A device that went away, found on a
//   failed read or write or by checkDevice(), makes lost() true and raises deviceLost() once.
//   The port stays open until its owner closes it: the failure may be found inside the
//   port's own notifier, where closing is not safe.
class HostPort : public QObject
{
    Q_OBJECT
public:
    explicit HostPort(QObject *parent = nullptr);
    // Closes the port without waiting for the line and without raising anything.
    ~HostPort() override;

    std::optional<OpenFailure> open(const QString &devicePath, const LineSettings &line, const QString &label);
    bool reconfigure(const LineSettings &line);
    void close();

    // The port is open, even one whose device has gone and that its owner has not closed yet.
    bool isOpen() const;
    // The device has gone away since the port was opened.
    bool lost() const { return lossReason_.has_value(); }
    // Open and its device there: reads and writes go to the device.
    bool isUsable() const { return isOpen() && !lost(); }
    // What the operator is told of the loss; empty while the device is there.
    QString lossText(LossTextEnding ending) const;

    bool write(const QByteArray &bytes);
    bool waitForInput(int timeoutMs);
    void pullWaitingInput(QDeadlineTimer deadline = QDeadlineTimer::Forever);
    // The bytes the port holds: what the event loop, pullWaitingInput() or a wait moved from
    // the system, not what still waits there.
    qint64 bytesAvailable() const;
    // Takes atMost bytes of those, fewer when fewer are held; readAll() takes them all.
    QByteArray read(qint64 atMost);
    QByteArray readAll();
    // Drops what has arrived: what the system holds is pulled first, for discardInputAtMostMs
    // at most, so that a device that never stops talking cannot hold the caller here.
    void discardInput();

    // Looks at the open device now; one that has gone is lost as on a failed read. False when
    // the port is not usable.
    bool checkDevice();

signals:
    void inputArrived();
    void deviceLost();

private:
    // A failed read or write that the port reported: the device's, or cleared.
    void judgeFailure();
    void markLost(const QString &reason);

    QSerialPort *port_;
    // The node that was opened (links followed), to see whether it is still there.
    QString openedPath_;
    QString label_;
    std::optional<QString> lossReason_;
    // Inside a read of the port's own: the bytes it pulls announce nothing.
    bool pulling_ = false;
    // Failures of a device that was still there, cleared as they came.
    int clearedFailures_ = 0;
};
