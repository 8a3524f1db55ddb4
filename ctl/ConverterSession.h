#pragma once

#include "serial/HostSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>

class Progress;
class SerialLink;

// How a step ended; each maps to one exit status of the command line.
enum class Outcome {
    Done,
    NoAnswer,   // no converter answered (handshake, detection, report or restart)
    CannotOpen, // the port did not open
    Lost,       // the device went away during the step
};

// The converter's steps on one link, each blocking until it ends: connect (with the window's
// detection), read the report, send frames and RESET, wait for the restart. Progress and
// messages go to `progress`; errorText() tells why the last step did not end Done.
class ConverterSession
{
public:
    ConverterSession(SerialLink &link, Progress &progress);

    // Opens at `start` and runs the handshake; without an answer and with `detect`, tries
    // every speed and parity in the window's order, each after the settle of ctl/Timings.h.
    Outcome connect(HostSettings start, bool detect);
    // The settings at which the converter answered last.
    HostSettings settings() const { return settings_; }

    // Sends IPCONFIG and collects the reply until the line has been quiet for reportQuietMs
    // (reportAtMostMs at most).
    // NoAnswer when nothing came.
    Outcome readReport(QString &report);

    // Writes each frame with pauseAfterFrameMs after it, then RESET.
    Outcome sendAndReset(const QList<QByteArray> &frames);

    // After RESET: reopens at `next` when it differs and sends CONNECT about every second
    // until "connect ok" or timeoutMs.
    Outcome awaitRestart(HostSettings next, int timeoutMs);

    QString errorText() const { return error_; }
    // "COM1 57600 Even": the port and settings as the window's log names them.
    QString describe(HostSettings settings) const;

private:
    enum class Handshake { Answered, Silent, Lost };
    Outcome openAt(HostSettings settings);
    Handshake handshake();
    Outcome lost();

    SerialLink &link_;
    Progress &progress_;
    HostSettings settings_;
    QString error_;
};
