#pragma once

#include "ctl/core/Outcome.h"
#include "serial/HostSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>

class Progress;
class SerialLink;

// The converter's steps on one link, each blocking until it ends: connect (with the window's
// detection), read the report, send frames and RESET, wait for the restart. Progress and
// messages go to `progress`; errorText() tells why the last step did not end Done.
class ConverterSession
{
public:
    ConverterSession(SerialLink &link, Progress &progress);

    // Another program that has the port open (without a lock) refuses connect, unless allowed:
    // then it is only told.
    void setAllowSharedPort(bool allow) { allowSharedPort_ = allow; }

    // Opens at `start` and runs the handshake; without an answer and with `detect`, tries
    // every speed and parity in the window's order, each after an 800 ms settle. An answer
    // counts once a second CONNECT at the same settings is answered too.
    Outcome connect(HostSettings start, bool detect);
    // The settings at which the converter answered last.
    HostSettings settings() const { return settings_; }

    // Opens at `settings` (the settle included) without a handshake, for a line that waits
    // for a unit to answer.
    Outcome open(HostSettings settings);
    // One CONNECT on the open port: Done when "connect ok" came within `timeoutMs`.
    Outcome probe(int timeoutMs);

    // Sends IPCONFIG and collects the reply until every field has arrived and the line has
    // been quiet for reportCompleteQuietMs, or, when a field is missing, quiet for reportQuietMs
    // (reportAtMostMs at most). NoAnswer when nothing came, or more than a report.
    Outcome readReport(QString &report);

    // Writes each frame with a 100 ms pause after it, then RESET. `sent` counts the frames
    // that went out. A first signal lets the frames and RESET go out; only a second one
    // stops here (Interrupted, RESET not sent).
    Outcome sendAndReset(const QList<QByteArray> &frames, int &sent);

    // After RESET: reopens at `next` when it differs and sends CONNECT every 250 ms until
    // "connect ok" or timeoutMs.
    Outcome awaitRestart(HostSettings next, int timeoutMs);

    QString errorText() const { return error_; }
    // "COM1 57600 Even": the port and settings as the window's log names them.
    QString describe(HostSettings settings) const;

private:
    enum class Handshake { Answered, Silent, Lost };
    Handshake handshake(int timeoutMs);
    // A handshake that counts only when a second CONNECT at the same settings is answered too.
    Handshake confirmedHandshake();
    Outcome refuseSharedPort();
    Outcome lost();
    Outcome interrupted();
    // Every step but the frames stops at the first signal.
    bool interruptRequested() const;
    // Waits for bytes at most `timeoutMs`, in short slices that look for a signal.
    bool waitForBytes(QByteArray &into, qint64 timeoutMs);
    // A pause that a signal ends early: false then.
    bool pause(int ms);

    SerialLink &link_;
    Progress &progress_;
    HostSettings settings_;
    QString error_;
    bool allowSharedPort_ = false;
    int signalsToStop_ = 1;
};
