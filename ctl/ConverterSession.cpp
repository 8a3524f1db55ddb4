/*
 * Drives the converter over a SerialLink, one blocking step at a time: open and CONNECT handshake,
 * optional detection over every speed and parity, the IPCONFIG report, frames followed by RESET,
 * and the wait for the restart. Each step runs against its own deadlines and returns an Outcome.
 * When a step fails, error_ holds the reason. openAt records the settings last opened in
 * settings_, and awaitRestart compares against them. readReport and sendAndReset write on the link
 * as connect left it, so connect comes first.
 */
#include "ctl/ConverterSession.h"

#include "ctl/Lists.h"
#include "ctl/Progress.h"
#include "ctl/SerialLink.h"
#include "ctl/Timings.h"
#include "protocol/Frames.h"
#include "protocol/Replies.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

namespace {

void Sleep(int ms)
{
    QThread::msleep(static_cast<unsigned long>(ms));
}

bool HasConnectOk(const QByteArray &bytes)
{
    return protocol::ClassifyReply(protocol::DecodeReply(bytes)) == protocol::ReplyKind::ConnectOk;
}

} // namespace

ConverterSession::ConverterSession(SerialLink &link, Progress &progress)
    : link_(link)
    , progress_(progress)
{
}

QString ConverterSession::describe(HostSettings settings) const
{
    const PortName &port = link_.port();
    // A COM number is shown as COMn. A device path given directly has number 0 and is shown as the
    // path itself.
    const QString name = port.number > 0 ? QStringLiteral("COM%1").arg(port.number) : port.devicePath;
    return QStringLiteral("%1 %2 %3")
        .arg(name, TextOfCode(ListKind::Speed, settings.speedCode), TextOfCode(ListKind::Parity, settings.parityCode));
}

Outcome ConverterSession::openAt(HostSettings settings)
{
    settings_ = settings;
    // settings_ is set before opening, so after a failed open it already names the settings that
    // failed.
    if (!link_.open(LineOf(settings))) {
        error_ = link_.errorText();
        return Outcome::CannotOpen;
    }
    Sleep(settleAfterOpenMs);
    return Outcome::Done;
}

Outcome ConverterSession::lost()
{
    error_ = link_.errorText();
    return Outcome::Lost;
}

ConverterSession::Handshake ConverterSession::handshake()
{
    // Only an answer to this CONNECT counts, not a late one to an earlier attempt.
    link_.discardInput();
    if (!link_.write(protocol::ConnectFrame()))
        return Handshake::Lost;
    QByteArray reply;
    // The deadline starts at handshakeTimeoutMs and is stretched at most once, when the first
    // bytes arrive. For example, if bytes come with 50 ms left and gatherReplyMs is longer, the
    // wait goes on until gatherReplyMs from that moment.
    QDeadlineTimer deadline(handshakeTimeoutMs);
    bool gathering = false;
    while (!deadline.hasExpired()) {
        const qsizetype before = reply.size();
        // waitForBytes appends to reply, so each check sees everything gathered so far. A false
        // return means the link failed.
        if (!link_.waitForBytes(reply, int(deadline.remainingTime())))
            return Handshake::Lost;
        if (HasConnectOk(reply))
            return Handshake::Answered;
        // A reply under way gets its time to arrive whole, as in the window.
        if (!gathering && reply.size() > before) {
            gathering = true;
            if (deadline.remainingTime() < gatherReplyMs)
                deadline.setRemainingTime(gatherReplyMs);
        }
    }
    // Silent covers both no bytes at all and bytes that never made up "connect ok".
    return Handshake::Silent;
}

Outcome ConverterSession::connect(HostSettings start, bool detect)
{
    if (const Outcome opened = openAt(start); opened != Outcome::Done)
        return opened;
    const Handshake first = handshake();
    if (first == Handshake::Answered)
        return Outcome::Done;
    if (first == Handshake::Lost)
        return lost();
    if (!detect) {
        error_ = QStringLiteral("No converter answered at %1.").arg(describe(start));
        return Outcome::NoAnswer;
    }

    progress_.message(QStringLiteral("No answer at %1: trying every speed and parity.").arg(describe(start)));
    const QList<int> speeds = ListCodes(ListKind::Speed);
    const QList<int> parities = ListCodes(ListKind::Parity);
    // One attempt per speed and parity pair. For example, 8 speeds and 2 parities make progress
    // count from 1 to 16.
    const int attempts = int(speeds.size() * parities.size());
    int attempt = 0;
    // Every parity of one speed before the next speed, as the window's detection.
    for (const int s : speeds) {
        for (const int p : parities) {
            const HostSettings tried{s, p};
            progress_.step(++attempt, attempts, QStringLiteral("Try: ") + describe(tried));
            // The link is reopened for every pair. A port that cannot be opened ends detection at
            // once with that Outcome, and the remaining pairs are not tried.
            if (const Outcome opened = openAt(tried); opened != Outcome::Done)
                return opened;
            const Handshake answer = handshake();
            if (answer == Handshake::Lost)
                return lost();
            if (answer == Handshake::Answered) {
                progress_.finish();
                progress_.message(QStringLiteral("Found the converter at %1.").arg(describe(tried)));
                return Outcome::Done;
            }
        }
    }
    progress_.finish();
    // No single setting applies here, so the message names only the port's label.
    error_ = QStringLiteral("No converter answered on %1 at any speed and parity.").arg(link_.port().label);
    return Outcome::NoAnswer;
}

Outcome ConverterSession::readReport(QString &report)
{
    link_.discardInput();
    if (!link_.write(protocol::IpconfigFrame()))
        return lost();
    QByteArray bytes;
    const QDeadlineTimer atMost(reportAtMostMs);
    QDeadlineTimer quiet(reportQuietMs);
    // Collection ends at whichever deadline passes first. Every chunk that adds bytes pushes quiet
    // back to reportQuietMs, while atMost never moves. For example, chunks every 500 ms run until
    // 5000 ms; a single chunk followed by silence ends 1000 ms after that chunk.
    while (!quiet.hasExpired() && !atMost.hasExpired()) {
        const qsizetype before = bytes.size();
        // Waiting for the nearer deadline means neither one is overslept.
        const qint64 wait = qMin(quiet.remainingTime(), atMost.remainingTime());
        if (!link_.waitForBytes(bytes, int(wait)))
            return lost();
        if (bytes.size() > before)
            quiet.setRemainingTime(reportQuietMs);
    }
    if (bytes.isEmpty()) {
        error_ = QStringLiteral("The converter did not answer IPCONFIG.");
        return Outcome::NoAnswer;
    }
    // As the window does at the end of a Read: the last line gets its line break.
    report = protocol::DecodeReply(bytes) + QStringLiteral("\r\n");
    return Outcome::Done;
}

Outcome ConverterSession::sendAndReset(const QList<QByteArray> &frames)
{
    for (const QByteArray &frame : frames) {
        if (!link_.write(frame))
            return lost();
        Sleep(pauseAfterFrameMs);
    }
    if (!link_.write(protocol::ResetFrame()))
        return lost();
    return Outcome::Done;
}

Outcome ConverterSession::awaitRestart(HostSettings next, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // The link is reopened only when the settings change or the link was closed; otherwise the
    // open link is reused as it is.
    if (next != settings_ || !link_.isOpen()) {
        // RESET has left (closing waits for that); the line keeps its settings a moment
        // longer, as after every frame, before they change under the converter.
        Sleep(pauseAfterFrameMs);
        // A device that cannot be opened again has gone away during the operation.
        if (openAt(next) != Outcome::Done)
            return Outcome::Lost;
    }
    link_.discardInput();
    // Rounds up to whole seconds for the progress total, so 2500 ms gives 3.
    const int seconds = (timeoutMs + 999) / 1000;
    QByteArray replies;
    // Each round sends one CONNECT and listens until its attempt deadline. replies keeps
    // accumulating across rounds, so an answer that arrives split over two rounds still counts.
    while (elapsed.elapsed() < timeoutMs) {
        progress_.step(int(elapsed.elapsed() / 1000), seconds,
                       QStringLiteral("Waiting for the restart at %1: %2 s").arg(describe(next)).arg(elapsed.elapsed() / 1000));
        if (!link_.write(protocol::ConnectFrame()))
            return lost();
        // Each attempt is capped by the time left. For example, with 300 ms remaining, the last
        // attempt listens for 300 ms.
        const QDeadlineTimer attempt(qMin<qint64>(restartAttemptMs, timeoutMs - elapsed.elapsed()));
        while (!attempt.hasExpired()) {
            if (!link_.waitForBytes(replies, int(attempt.remainingTime())))
                return lost();
            if (HasConnectOk(replies)) {
                progress_.finish();
                progress_.message(QStringLiteral("The converter answered at %1 after %2 s.")
                                      .arg(describe(next))
                                      .arg(double(elapsed.elapsed()) / 1000.0, 0, 'f', 1));
                return Outcome::Done;
            }
        }
    }
    progress_.finish();
    error_ = QStringLiteral("The converter did not answer at %1 within %2 s of RESET.")
                 .arg(describe(next))
                 .arg(double(timeoutMs) / 1000.0);
    return Outcome::NoAnswer;
}
