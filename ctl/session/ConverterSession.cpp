#include "ctl/session/ConverterSession.h"

#include "ctl/shell/Interruption.h"
#include "protocol/ListEntries.h"
#include "ctl/shell/Progress.h"
#include "ctl/session/ReportCompleteness.h"
#include "ctl/session/SerialLink.h"
#include "ctl/session/Timings.h"
#include "protocol/Frames.h"
#include "protocol/Replies.h"
#include "serial/PortUsers.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

namespace {

bool HasConnectOk(const QByteArray &bytes)
{
    return protocol::ClassifyReply(protocol::DecodeReply(bytes)) == protocol::ReplyKind::ConnectOk;
}

// Looked at after each read: only the latest bytes are kept, however long the line talks.
// True when bytes had to go, that is when the line floods.
bool KeepTail(QByteArray &bytes)
{
    if (bytes.size() <= reportAtMostBytes)
        return false;
    bytes = bytes.right(replyTailBytes);
    return true;
}

// "COM1", or the path as given for a port outside the map.
QString ShownName(const PortName &port)
{
    return port.number > 0 ? QStringLiteral("COM%1").arg(port.number) : port.label;
}

} // namespace

ConverterSession::ConverterSession(SerialLink &link, Progress &progress)
    : link_(link)
    , progress_(progress)
{
}

QString ConverterSession::describe(HostSettings settings) const
{
    const QString name = ShownName(link_.port());
    return QStringLiteral("%1 %2 %3")
        .arg(name, protocol::TextOfCode(protocol::ListKind::Speed, settings.speedCode), protocol::TextOfCode(protocol::ListKind::Parity, settings.parityCode));
}

bool ConverterSession::interruptRequested() const
{
    return InterruptCount() >= signalsToStop_;
}

Outcome ConverterSession::interrupted()
{
    error_ = InterruptedText();
    return Outcome::Interrupted;
}

bool ConverterSession::pause(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (interruptRequested())
            return false;
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(interruptCheckMs, deadline.remainingTime())));
    }
    return !interruptRequested();
}

bool ConverterSession::waitForBytes(QByteArray &into, qint64 timeoutMs)
{
    return link_.waitForBytes(into, int(qBound(qint64(0), timeoutMs, qint64(interruptCheckMs))));
}

Outcome ConverterSession::open(HostSettings settings)
{
    settings_ = settings;
    if (!link_.open(LineOf(settings))) {
        error_ = link_.errorText();
        return Outcome::CannotOpen;
    }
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
    while (!deadline.hasExpired() && !interruptRequested()) {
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
            if (deadline.remainingTime() < gatherReplyMs)
                deadline.setRemainingTime(gatherReplyMs);
        }
    }
    return Handshake::Silent;
}

ConverterSession::Handshake ConverterSession::confirmedHandshake()
{
    const Handshake first = handshake(handshakeTimeoutMs);
    if (first != Handshake::Answered)
        return first;
    // A late answer to an earlier CONNECT, at other settings, must not pass for this one.
    return handshake(handshakeTimeoutMs);
}

Outcome ConverterSession::refuseSharedPort()
{
    const QString name = ShownName(link_.port());
    const QString shared = SharedPortText(name, OtherProcessesUsing(link_.port().devicePath));
    if (shared.isEmpty())
        return Outcome::Done;
    if (allowSharedPort_) {
        progress_.message(shared + QStringLiteral(" (going on: --force)."));
        return Outcome::Done;
    }
    link_.close();
    error_ = shared + QStringLiteral(". Close that program, or give --force to go on anyway.");
    return Outcome::CannotOpen;
}

Outcome ConverterSession::probe(int timeoutMs)
{
    const Handshake answer = handshake(timeoutMs);
    if (answer == Handshake::Lost)
        return lost();
    if (interruptRequested())
        return interrupted();
    return answer == Handshake::Answered ? Outcome::Done : Outcome::NoAnswer;
}

Outcome ConverterSession::connect(HostSettings start, bool detect)
{
    if (const Outcome opened = open(start); opened != Outcome::Done)
        return opened;
    if (const Outcome shared = refuseSharedPort(); shared != Outcome::Done)
        return shared;
    const Handshake first = confirmedHandshake();
    if (interruptRequested())
        return interrupted();
    if (first == Handshake::Answered)
        return Outcome::Done;
    if (first == Handshake::Lost)
        return lost();
    if (!detect) {
        error_ = QStringLiteral("No converter answered at %1.").arg(describe(start));
        return Outcome::NoAnswer;
    }

    progress_.message(QStringLiteral("No answer at %1: trying every speed and parity.").arg(describe(start)));
    const QList<int> speeds = protocol::ListCodes(protocol::ListKind::Speed);
    const QList<int> parities = protocol::ListCodes(protocol::ListKind::Parity);
    const int attempts = int(speeds.size() * parities.size());
    int attempt = 0;
    // Every parity of one speed before the next speed, as the window's detection.
    for (const int s : speeds) {
        for (const int p : parities) {
            const HostSettings tried{s, p};
            progress_.step(++attempt, attempts, QStringLiteral("Try: ") + describe(tried));
            if (const Outcome opened = open(tried); opened != Outcome::Done) {
                progress_.finish();
                return opened;
            }
            const Handshake answer = confirmedHandshake();
            if (interruptRequested()) {
                progress_.finish();
                return interrupted();
            }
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
    bool complete = false;
    while (!quiet.hasExpired() && !atMost.hasExpired()) {
        if (interruptRequested())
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
            error_ = QStringLiteral("The converter sent more than a report: over %1 KiB without a pause. "
                                    "Is it the converter on this line?")
                         .arg(reportAtMostBytes / 1024);
            return Outcome::NoAnswer;
        }
    }
    if (bytes.isEmpty()) {
        error_ = QStringLiteral("The converter did not answer IPCONFIG.");
        return Outcome::NoAnswer;
    }
    // As the window does at the end of a Read: the last line gets its line break.
    report = protocol::DecodeReply(bytes) + QStringLiteral("\r\n");
    return Outcome::Done;
}

Outcome ConverterSession::sendAndReset(const QList<QByteArray> &frames, int &sent)
{
    sent = 0;
    if (interruptRequested())
        return interrupted();
    // Once the first frame is out, the converter is safer with all of them and RESET than
    // with a part: only a second signal stops here.
    signalsToStop_ = 2;
    const auto stop = [this](Outcome outcome) {
        signalsToStop_ = 1;
        return outcome == Outcome::Interrupted ? interrupted() : outcome;
    };
    for (const QByteArray &frame : frames) {
        if (!link_.write(frame))
            return stop(lost());
        ++sent;
        if (!pause(pauseAfterFrameMs))
            return stop(Outcome::Interrupted);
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
        // RESET has left (closing waits for that); the line keeps its settings a moment
        // longer, as after every frame, before they change under the converter.
        if (!pause(pauseAfterFrameMs))
            return interrupted();
        // A device that cannot be opened again has gone away during the operation.
        if (const Outcome opened = open(next); opened != Outcome::Done)
            return opened == Outcome::Interrupted ? opened : Outcome::Lost;
    }
    link_.discardInput();
    const int seconds = (timeoutMs + 999) / 1000;
    qint64 shownSecond = -1;
    QByteArray replies;
    while (elapsed.elapsed() < timeoutMs) {
        if (elapsed.elapsed() / 1000 != shownSecond) {
            shownSecond = elapsed.elapsed() / 1000;
            progress_.step(int(shownSecond), seconds,
                           QStringLiteral("Waiting for the restart at %1: %2 s").arg(describe(next)).arg(shownSecond));
        }
        if (!link_.write(protocol::ConnectFrame()))
            return lost();
        const QDeadlineTimer attempt(qMin<qint64>(restartAttemptMs, timeoutMs - elapsed.elapsed()));
        while (!attempt.hasExpired()) {
            if (interruptRequested()) {
                progress_.finish();
                return interrupted();
            }
            if (!waitForBytes(replies, attempt.remainingTime()))
                return lost();
            if (!HasConnectOk(replies)) {
                if (KeepTail(replies))
                    QThread::msleep(floodPauseMs);
                continue;
            }
            progress_.finish();
            progress_.message(QStringLiteral("The converter answered at %1 after %2 s.")
                                  .arg(describe(next))
                                  .arg(double(elapsed.elapsed()) / 1000.0, 0, 'f', 1));
            return Outcome::Done;
        }
    }
    progress_.finish();
    error_ = QStringLiteral("The converter did not answer at %1 within %2 s of RESET.")
                 .arg(describe(next))
                 .arg(double(timeoutMs) / 1000.0);
    return Outcome::NoAnswer;
}
