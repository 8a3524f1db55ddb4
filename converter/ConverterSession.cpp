/*
 * Runs the converter's blocking steps over a ConverterLink, cutting every wait into slices of at
 * most interruptCheckMs so a stop request is seen between them. open and connect record the
 * settings they open at in settings_, which awaitRestart compares with its target to decide
 * whether to reopen. Each step that does not end Done leaves its reason in error_. sendAndReset
 * sets requestsToStop_ to two and fills framesLeft_ while it runs, which changes what
 * stopRequested, pause and tellFinishing do.
 */
#include "converter/ConverterSession.h"

#include "converter/ConverterLink.h"
#include "converter/Narration.h"
#include "converter/PortUsersCheck.h"
#include "converter/SessionTexts.h"
#include "converter/Timings.h"
#include "protocol/Frames.h"
#include "protocol/Replies.h"
#include "protocol/ReportCompleteness.h"
#include "serial/LineSettings.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

namespace {

// The whole gathered buffer is decoded each time, so an answer split over several reads counts
// once its last piece is in.
bool HasConnectOk(const QByteArray &bytes)
{
    return protocol::ClassifyReply(protocol::DecodeReply(bytes)) == protocol::ReplyKind::ConnectOk;
}

// Looked at after each read: only the latest bytes are kept, however long the line talks.
// True when bytes had to go, that is when the line floods.
bool KeepTail(QByteArray &bytes)
{
    // Nothing is dropped until the buffer passes reportAtMostBytes; then only the newest
    // replyTailBytes stay.
    if (bytes.size() <= reportAtMostBytes)
        return false;
    bytes = bytes.right(replyTailBytes);
    return true;
}

} // namespace

ConverterSession::ConverterSession(ConverterLink &link, Narration &progress, StopRequests stop)
    : link_(link)
    , progress_(progress)
    , stop_(std::move(stop))
{
}

QString ConverterSession::describe(HostSettings settings) const
{
    return LinkText(link_.port(), settings);
}

bool ConverterSession::isOpen() const
{
    return link_.isOpen();
}

bool ConverterSession::stopRequested() const
{
    // requestsToStop_ is one outside sendAndReset and two while it runs, so during the frames a
    // single request is not yet a stop.
    return stop_.count() >= requestsToStop_;
}

Outcome ConverterSession::interrupted()
{
    error_ = stop_.text();
    return Outcome::Interrupted;
}

bool ConverterSession::pause(int ms)
{
    // Sleeps in slices of at most interruptCheckMs; the check after the loop catches a request
    // that came during the last slice.
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (stopRequested())
            return false;
        tellFinishing();
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(interruptCheckMs, deadline.remainingTime())));
    }
    return !stopRequested();
}

void ConverterSession::tellFinishing()
{
    // Acts only while frames go out (framesLeft_ set), only once, and only after at least one stop
    // request.
    if (!framesLeft_ || finishingTold_ || stop_.count() == 0)
        return;
    finishingTold_ = true;
    // What is left: the pause under way, then a frame and its pause for each frame to go.
    const qint64 aboutMs = qint64(*framesLeft_ + 1) * pauseAfterFrameMs;
    progress_.message(FinishingFramesText(stop_.text(), *framesLeft_, aboutMs));
}

bool ConverterSession::waitForBytes(QByteArray &into, qint64 timeoutMs)
{
    // Clamped to 0..interruptCheckMs, so no link wait outlasts a slice; callers loop on their own
    // deadline.
    return link_.waitForBytes(into, int(qBound(qint64(0), timeoutMs, qint64(interruptCheckMs))));
}

Outcome ConverterSession::open(HostSettings settings)
{
    settings_ = settings;
    if (!link_.open(LineOf(settings))) {
        error_ = link_.errorText();
        return Outcome::CannotOpen;
    }
    // A stop during the settle leaves the line open and ends Interrupted.
    if (!pause(settleAfterOpenMs))
        return interrupted();
    return Outcome::Done;
}

Outcome ConverterSession::lost()
{
    error_ = link_.errorText();
    return Outcome::Lost;
}

ConverterSession::Handshake ConverterSession::handshake(int timeoutMs)
{
    // Only an answer to this CONNECT counts, not a late one to an earlier attempt.
    link_.discardInput();
    if (!link_.write(protocol::ConnectFrame()))
        return Handshake::Lost;
    QByteArray reply;
    QDeadlineTimer deadline(timeoutMs);
    bool gathering = false;
    // A stop request ends the loop as Silent; callers look at stopRequested themselves to tell
    // that from no answer.
    while (!deadline.hasExpired() && !stopRequested()) {
        const qsizetype before = reply.size();
        if (!waitForBytes(reply, deadline.remainingTime()))
            return Handshake::Lost;
        if (HasConnectOk(reply))
            return Handshake::Answered;
        if (KeepTail(reply))
            QThread::msleep(floodPauseMs);
        // A reply under way gets its time to arrive whole, as in the window.
        if (!gathering && reply.size() > before) {
            gathering = true;
            // Only lengthens the deadline, once per handshake at the first bytes; a deadline
            // already further off is kept.
            if (deadline.remainingTime() < gatherReplyMs)
                deadline.setRemainingTime(gatherReplyMs);
        }
    }
    return Handshake::Silent;
}

ConverterSession::Handshake ConverterSession::connectHandshake(HandshakeKind kind)
{
    const Handshake first = handshake(handshakeTimeoutMs);
    // A second CONNECT follows only an answered first one in a detection attempt; its result
    // replaces the first, so a Silent second makes the try Silent.
    if (first != Handshake::Answered || !AnswerNeedsConfirming(kind))
        return first;
    return handshake(handshakeTimeoutMs);
}

Outcome ConverterSession::refuseSharedPort()
{
    const QString refusal = CheckPortUsers(link_, allowSharedPort_, progress_);
    if (refusal.isEmpty())
        return Outcome::Done;
    link_.close();
    error_ = refusal;
    return Outcome::CannotOpen;
}

Outcome ConverterSession::probe(int timeoutMs)
{
    const Handshake answer = handshake(timeoutMs);
    if (answer == Handshake::Lost)
        return lost();
    // Checked after Lost but before the answer, since a stop makes the handshake come back Silent.
    if (stopRequested())
        return interrupted();
    return answer == Handshake::Answered ? Outcome::Done : Outcome::NoAnswer;
}

Outcome ConverterSession::connect(HostSettings start, bool detect)
{
    if (const Outcome opened = open(start); opened != Outcome::Done)
        return opened;
    // The shared-port check runs once, on the first open; detection reopens the same device
    // without repeating it.
    if (const Outcome shared = refuseSharedPort(); shared != Outcome::Done)
        return shared;
    const Handshake first = connectHandshake(HandshakeKind::AtStart);
    // As in probe, the stop is looked at before the handshake result, which a stop turns into
    // Silent.
    if (stopRequested())
        return interrupted();
    if (first == Handshake::Answered)
        return Outcome::Done;
    if (first == Handshake::Lost)
        return lost();
    if (!detect) {
        error_ = NoAnswerAtText(link_.port(), start);
        return Outcome::NoAnswer;
    }

    progress_.message(DetectionStartText(link_.port(), start));
    const QList<HostSettings> order = DetectionOrder();
    int attempt = 0;
    for (const HostSettings tried : order) {
        progress_.step(++attempt, int(order.size()), DetectionTryText(link_.port(), tried));
        // Each try reopens at new settings and waits the settle; a failed or interrupted open ends
        // detection with that outcome.
        if (const Outcome opened = open(tried); opened != Outcome::Done) {
            progress_.finish();
            return opened;
        }
        const Handshake answer = connectHandshake(HandshakeKind::DetectionAttempt);
        if (stopRequested()) {
            progress_.finish();
            return interrupted();
        }
        if (answer == Handshake::Lost)
            return lost();
        if (answer == Handshake::Answered) {
            progress_.finish();
            progress_.message(FoundText(link_.port(), tried));
            return Outcome::Done;
        }
    }
    progress_.finish();
    error_ = NoAnswerAnywhereText(link_.port());
    return Outcome::NoAnswer;
}

Outcome ConverterSession::collectReport(QByteArray &bytes)
{
    // Leftover bytes are dropped so only what follows IPCONFIG is gathered.
    link_.discardInput();
    if (!link_.write(protocol::IpconfigFrame()))
        return lost();
    const QDeadlineTimer atMost(reportAtMostMs);
    QDeadlineTimer quiet(reportQuietMs);
    bool complete = false;
    // atMost is fixed from the write while quiet restarts at each arrival, so the read ends after
    // a quiet spell or at reportAtMostMs.
    while (!quiet.hasExpired() && !atMost.hasExpired()) {
        if (stopRequested())
            return interrupted();
        const qsizetype before = bytes.size();
        const qint64 wait = qMin(quiet.remainingTime(), atMost.remainingTime());
        if (!waitForBytes(bytes, wait))
            return lost();
        // Once every field is in, a short quiet tells that nothing more follows. A field line
        // is only complete at its LF: the report is parsed again only when one came.
        if (bytes.size() > before) {
            if (bytes.indexOf('\n', before) >= 0)
                complete = CarriesEveryField(bytes);
            quiet.setRemainingTime(complete ? reportCompleteQuietMs : reportQuietMs);
        }
        if (bytes.size() > reportAtMostBytes) {
            error_ = ReportFloodText(reportAtMostBytes);
            return Outcome::NoAnswer;
        }
    }
    // Any bytes at all end Done here, even a report cut short by the time limit; only
    // readWholeReport asks for all of it.
    if (bytes.isEmpty()) {
        error_ = NoReportText();
        return Outcome::NoAnswer;
    }
    return Outcome::Done;
}

Outcome ConverterSession::readReport(QString &report)
{
    QByteArray bytes;
    if (const Outcome collected = collectReport(bytes); collected != Outcome::Done)
        return collected;
    // As the window does at the end of a Read: the last line gets its line break.
    report = protocol::DecodeReply(bytes) + QStringLiteral("\r\n");
    return Outcome::Done;
}

Outcome ConverterSession::readWholeReport(protocol::ConverterReport &report)
{
    QByteArray bytes;
    if (const Outcome collected = collectReport(bytes); collected != Outcome::Done)
        return collected;
    if (!IsWholeReport(bytes)) {
        error_ = CutReportText();
        return Outcome::NoAnswer;
    }
    report = protocol::ReadReport(protocol::DecodeReply(bytes));
    return Outcome::Done;
}

Outcome ConverterSession::sendAndReset(const QList<QByteArray> &frames, int &sent,
                                       const std::function<Outcome()> &beforeReset)
{
    sent = 0;
    // Checked while one request still stops, so a stop asked before the first frame ends here with
    // nothing sent.
    if (stopRequested())
        return interrupted();
    requestsToStop_ = 2;
    framesLeft_ = int(frames.size());
    finishingTold_ = false;
    // Every later exit goes through here, restoring the one-request rule and clearing the frame
    // count.
    const auto stop = [this](Outcome outcome) {
        requestsToStop_ = 1;
        framesLeft_.reset();
        return outcome == Outcome::Interrupted ? interrupted() : outcome;
    };
    for (const QByteArray &frame : frames) {
        if (!link_.write(frame))
            return stop(lost());
        ++sent;
        framesLeft_ = int(frames.size()) - sent;
        progress_.writing(sent, int(frames.size()));
        if (!pause(pauseAfterFrameMs))
            return stop(Outcome::Interrupted);
    }
    // beforeReset runs with requestsToStop_ still at two, so a single stop request does not cut it
    // short either.
    if (beforeReset) {
        if (const Outcome asked = beforeReset(); asked != Outcome::Done)
            return stop(asked);
    }
    if (!link_.write(protocol::ResetFrame()))
        return stop(lost());
    return stop(Outcome::Done);
}

Outcome ConverterSession::awaitRestart(HostSettings next, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    if (next != settings_ || !link_.isOpen()) {
        // RESET has left (the new settings wait for that); the line keeps its settings a
        // moment longer, as after every frame, before they change under the converter.
        if (!pause(pauseAfterFrameMs))
            return interrupted();
        // A device that cannot be opened again has gone away during the operation.
        if (const Outcome opened = open(next); opened != Outcome::Done)
            return opened == Outcome::Interrupted ? opened : Outcome::Lost;
    }
    // Replies then gather across every attempt without being cleared, so an answer straddling two
    // attempts still counts.
    link_.discardInput();
    // Rounded up to whole seconds: 30000 gives 30, 30500 gives 31.
    const int seconds = (timeoutMs + 999) / 1000;
    qint64 shownSecond = -1;
    QByteArray replies;
    // Each pass writes one CONNECT and waits its window; a window of 0, once timeoutMs has passed,
    // ends the loop.
    while (const qint64 window = RestartAttemptWindowMs(elapsed.elapsed(), timeoutMs, restartAttemptMs)) {
        if (elapsed.elapsed() / 1000 != shownSecond) {
            shownSecond = elapsed.elapsed() / 1000;
            progress_.restarting(int(shownSecond), seconds);
            progress_.step(int(shownSecond), seconds, RestartWaitText(link_.port(), next, shownSecond));
        }
        if (!link_.write(protocol::ConnectFrame()))
            return lost();
        const QDeadlineTimer attempt(window);
        while (!attempt.hasExpired()) {
            if (stopRequested()) {
                progress_.finish();
                return interrupted();
            }
            if (!waitForBytes(replies, attempt.remainingTime()))
                return lost();
            // Other bytes only bound the buffer; the wait goes on until the window ends, then the
            // next CONNECT is written.
            if (!HasConnectOk(replies)) {
                if (KeepTail(replies))
                    QThread::msleep(floodPauseMs);
                continue;
            }
            progress_.finish();
            progress_.message(RestartAnsweredText(link_.port(), next, elapsed.elapsed()));
            return Outcome::Done;
        }
    }
    progress_.finish();
    error_ = RestartTimeoutText(link_.port(), next, timeoutMs);
    return Outcome::NoAnswer;
}
