#pragma once

#include "serial/LineSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

struct OpenFailure;

// The serial control of the host link (MSComm1): the classic control's surface and events over
// the host port (serial/HostPort.h).
//
// Contract:
// - Settings text is "<speed>,<N|E|O|M|S>,8,1"; a text it does not understand is refused
//   (setSettings returns false) and the old settings stay. The line takes them at the next
//   open, or at reopenInPlace().
// - setPortOpen(true) opens port CommPort's device (the port map resolves it, links followed)
//   with Settings; on failure the port stays closed, lastOpenError() says why in the
//   operator's words and openFailed() is emitted.
// - Output writes every byte, in order, nothing added, and hands them to the system before it
//   returns (callers sleep between frames); on a closed port it writes nothing.
// - InBufferCount and Input see every byte the system has received so far, including bytes
//   that arrived while the event thread slept. Input returns them all and leaves none.
// - OnComm is raised on the event thread from the event loop, never from inside Input or
//   Output, and only while bytes wait; CommEvent() is 2 (comEvReceive) for received data.
// - A failed read or write of a device that is still there (a readiness that another read
//   consumed, an errno left over) is cleared: nothing is closed or reported.
// - A device that goes away (its descriptor hung up or failed, its node vanished), found on a
//   failed read or write, after each Output or by checkDevice(), makes PortOpen() false at
//   once; the port is closed from the event loop, which raises
//   portLost() once with a reason.
// - Nothing received is ever dropped, however much waits: input is always binary and neither
//   side of the port is bounded.
// - setPortOpen(false) waits for what was written to leave the line first, as reopenInPlace()
//   does before the line takes the new settings (serial/PortTimings.h).
class MSComm : public QObject
{
    Q_OBJECT
public:
    static constexpr int comEvReceive = 2;

    explicit MSComm(QObject *parent = nullptr);
    ~MSComm() override;

    int CommPort() const;
    void setCommPort(int port); // 1 to 16; only while closed

    QString Settings() const;
    bool setSettings(const QString &settings);
    // The same as a value: Settings() then reads its text.
    void setLine(const LineSettings &line);

    int InputLen() const;
    void setInputLen(int length); // 0: everything waiting
    int RThreshold() const;
    void setRThreshold(int bytes);

    bool PortOpen() const;
    void setPortOpen(bool open);
    // What closing and opening again does (the line takes Settings, what waited is dropped),
    // without letting go of the port and its lock. False when the port is not open or the
    // line refused the settings.
    bool reopenInPlace();

    void Output(const QByteArray &bytes);
    QByteArray Input();
    int InBufferCount();
    int CommEvent() const;

    // Beyond the classic control: what went wrong, for the operator.
    QString lastOpenError() const;
    // The device path the port number maps to (links not followed).
    QString devicePath() const;
    // Looks at the open device now. One that has gone is handled as on a failed read (PortOpen()
    // false, closed and reported once). False when the port is not open.
    bool checkDevice();

signals:
    void OnComm();
    void openFailed(const QString &reason);
    void portLost(const QString &reason);

private:
    void openPort();
    void failOpen(const QString &path, const OpenFailure &failure);
    void collectWaitingBytes();
    void queueOnComm();
    void raiseOnComm();
    void reportLoss();

    struct Private;
    Private *d;
};
