#pragma once

#include "converter/ConnectRules.h"
#include "converter/Outcome.h"
#include "serial/HostSettings.h"
#include "serial/StopRequests.h"

#include "protocol/Report.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class ConverterLink;
class Narration;

// The converter's steps on one link, each blocking until it ends: connect (with the window's
// detection), read the report, send frames and RESET, wait for the restart. Progress and
// messages go to `progress`; errorText() tells why the last step did not end Done. Every step
// but the frames ends at the first stop request; see sendAndReset.
class ConverterSession
{
public:
    ConverterSession(ConverterLink &link, Narration &progress, StopRequests stop);

    // Another program that has the port open (without a lock) refuses connect, unless allowed:
    // then it is only told.
    void setAllowSharedPort(bool allow) { allowSharedPort_ = allow; }

    // Opens at `start` and runs the handshake; without an answer and with `detect`, tries
    // every speed and parity in DetectionOrder(), each after the settle that follows an open.
    Outcome connect(HostSettings start, bool detect);
    // The settings at which the converter answered last.
    HostSettings settings() const { return settings_; }
    bool isOpen() const;

    // Opens at `settings` (the settle included) without a handshake, for a line that waits
    // for a unit to answer.
    Outcome open(HostSettings settings);
    // One CONNECT on the open port: Done when "connect ok" came within `timeoutMs`.
    Outcome probe(int timeoutMs);

    // Sends IPCONFIG and collects the reply until every field has arrived and the line has
    // been quiet for reportCompleteQuietMs, or, when a field is missing, quiet for reportQuietMs
    // (reportAtMostMs at most). NoAnswer when nothing came, or more than a report.
    Outcome readReport(QString &report);
    // The same, for provision, which must tell a unit by its report: Done only for a whole
    // report (IsWholeReport); one cut short is NoAnswer, with errorText() saying so.
    Outcome readWholeReport(protocol::ConverterReport &report);

    // Writes each frame with the pause after a frame, then RESET. `sent` counts the frames
    // that went out. Once the first frame is out, the converter is safer with all of them and
    // RESET than with a part: a first stop request lets them go out, only a second one stops
    // here (Interrupted, RESET not sent). `beforeReset`, when given, runs after the last frame
    // under the same rule; any outcome but Done stops here with it, RESET not sent.
    Outcome sendAndReset(const QList<QByteArray> &frames, int &sent, const std::function<Outcome()> &beforeReset = {});

    // After RESET: reopens at `next` when it differs and sends CONNECT every restartAttemptMs
    // until "connect ok" or timeoutMs.
    Outcome awaitRestart(HostSettings next, int timeoutMs);

    QString errorText() const { return error_; }
    // The line and the stop requests, for a check that follows the session's steps.
    ConverterLink &link() const { return link_; }
    const StopRequests &stopRequests() const { return stop_; }
    // Whether a stop was asked for, and its name for the operator ("Interrupted by SIGINT.").
    bool stopAsked() const { return stop_.count() > 0; }
    QString stopText() const { return stop_.text(); }
    // "COM1 57600 Even": the port and settings as the window's log names them.
    QString describe(HostSettings settings) const;

private:
    enum class Handshake { Answered, Silent, Lost };
    Handshake handshake(int timeoutMs);
    // The handshake of a connect, confirmed by a second CONNECT where the rules ask for it.
    Handshake connectHandshake(HandshakeKind kind);
    Outcome refuseSharedPort();
    // IPCONFIG, then what arrives until the report is complete or the line stays quiet.
    Outcome collectReport(QByteArray &bytes);
    Outcome lost();
    Outcome interrupted();
    bool stopRequested() const;
    // Waits for bytes at most `timeoutMs`, in short slices that look for a stop request.
    bool waitForBytes(QByteArray &into, qint64 timeoutMs);
    // A pause that a stop request ends early: false then.
    bool pause(int ms);
    // Answers the first stop request during the frames as soon as a wait sees it.
    void tellFinishing();

    ConverterLink &link_;
    Narration &progress_;
    StopRequests stop_;
    HostSettings settings_;
    QString error_;
    bool allowSharedPort_ = false;
    // Stop requests it takes to stop: more while the frames go out.
    int requestsToStop_ = 1;
    // While the frames go out: how many are still to go, and whether a first stop request
    // was answered.
    std::optional<int> framesLeft_;
    bool finishingTold_ = false;
};
