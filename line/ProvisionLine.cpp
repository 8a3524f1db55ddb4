/*
 * Runs one port's provisioning line. Line narrates a ConverterSession's jobs itself, turning their
 * text into the port's messages and their stages into events on the run's sink. run() opens the
 * port at the run's start settings, then loops: waitForUnit polls until a new unit answers and is
 * confirmed, claimUnit gets a place within the count, and provision reserves a unit number and
 * values in the journal, sends the write plan, optionally checks the network, and journals the
 * outcome. Between units, finished_ remembers the last unit so it is not taken again while it
 * stays on the line, and portAway_ marks a vanished port until it opens again.
 */
#include "line/ProvisionLine.h"

#include "converter/ChangeList.h"
#include "converter/ConverterSession.h"
#include "converter/ConverterWrite.h"
#include "converter/ExitStatus.h"
#include "converter/Narration.h"
#include "converter/ReportOutput.h"
#include "converter/SerialLink.h"
#include "converter/SessionTexts.h"
#include "converter/Timings.h"
#include "journal/JournalStore.h"
#include "line/FinishedUnits.h"
#include "line/ProvisionRun.h"
#include "line/UnitIdentity.h"
#include "netcheck/LocalAddresses.h"
#include "netcheck/NetworkCheck.h"
#include "netcheck/NetworkPlan.h"
#include "protocol/Wording.h"
#include "serial/Printable.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QThread>

namespace {

// While waiting for a unit, one CONNECT this often.
constexpr int unitPollMs = 250;
// A finished unit that has answered neither at its new settings nor at the line's for this
// long has been taken off the line.
constexpr int goneAfterMs = 2000;
// A finished unit still on the line is asked who it is this often.
constexpr int stillThereMs = 500;
// A port that went away is tried again this often.
constexpr int reopenEveryMs = 1000;

// " (10.0.0.19, 02-00-00-00-00-12)" after a unit's number; nothing without values.
QString InBrackets(const KeyTexts &values)
{
    // The values are joined by ValuesText and wrapped in brackets with a leading space.
    return values.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(ValuesText(values));
}

// One port's line. It narrates the converter's jobs itself: their lines become the port's
// messages, their stages its events.
class Line : private Narration
{
public:
    // Members are initialised in declaration order, so session_ comes last and gets this Line as
    // its narration.
    Line(ConverterLink &link, QString portText, ProvisionRun &run)
        : portText_(std::move(portText))
        , byPath_(link.byPathName())
        , run_(run)
        , session_(link, *this, run.stopRequests())
    {
    }

    int run();

private:
    void message(const QString &text) override { say(text); }
    void step(int, int, const QString &text) override { say(text, LineMessage::Kind::Step); }
    // Write progress becomes a Writing event carrying frames sent out of the total.
    void writing(int sent, int total) override
    {
        LineEvent writing = eventOf(LineEventKind::Writing);
        writing.sent = sent;
        writing.total = total;
        publish(writing);
    }
    // The wait for the unit's restart becomes a Restarting event with seconds waited and the
    // timeout.
    void restarting(int waitedSeconds, int timeoutSeconds) override
    {
        LineEvent restarting = eventOf(LineEventKind::Restarting);
        restarting.waitedSeconds = waitedSeconds;
        restarting.timeoutSeconds = timeoutSeconds;
        publish(restarting);
    }
    void verifying() override { publish(eventOf(LineEventKind::Verifying)); }
    void checkingNetwork(const QString &step) override
    {
        LineEvent checking = eventOf(LineEventKind::CheckingNetwork);
        checking.step = step;
        publish(checking);
    }

    // Every message carries this port's text; a plain message is a Note unless the caller gives
    // another kind.
    void say(const QString &text, LineMessage::Kind kind = LineMessage::Kind::Note)
    {
        run_.sink().message({kind, portText_, text});
    }
    // An event of this port, with the unit in hand, if any.
    LineEvent eventOf(LineEventKind kind) const
    {
        // The event takes unit_ and deviceId_ as they are at this moment, so events after
        // waiting() carry no unit.
        LineEvent event;
        event.kind = kind;
        event.time = QDateTime::currentDateTimeUtc();
        event.bench = run_.setup().bench;
        event.port = portText_;
        event.byPath = byPath_;
        event.unit = unit_;
        event.deviceId = deviceId_;
        return event;
    }
    void publish(const LineEvent &event) { run_.sink().event(event); }
    void failed(int status, const QString &reason, bool reset);
    void waiting();
    void portLost(const QString &why);

    enum class Wait { Found, Ending };
    Wait waitForUnit(protocol::ConverterReport &report);
    bool openAt(HostSettings settings);
    bool sleepUnlessEnding(int ms);
    int provision(const protocol::ConverterReport &before);
    void journal(const QByteArray &line);
    // A message that is not repeated while it stays the same (a unit left on the line that is
    // not taken is asked about every few hundred milliseconds).
    void notice(const QString &text);
    QString nextUnitText() const;
    int endStatus() const;

    QString portText_;
    QString byPath_;
    ProvisionRun &run_;
    ConverterSession session_;
    // The unit in hand, for the events: 0 and empty between units.
    qint64 unit_ = 0;
    QString deviceId_;
    std::optional<UnitOnLine> finished_;
    QString lastNotice_;
    bool portAway_ = false;
};

int Line::endStatus() const
{
    // Only a stop request seen by the session gives ExitInterrupted here; a reached count or a run
    // stopped by another line gives ExitDone, and RunLine takes the run's stop status from the run
    // itself.
    return session_.stopAsked() ? int(ExitInterrupted) : int(ExitDone);
}

void Line::notice(const QString &text)
{
    // Callers clear lastNotice_ when a unit goes or after a quiet spell, so the same text can be
    // said again later.
    if (text == lastNotice_)
        return;
    lastNotice_ = text;
    say(text);
}

void Line::waiting()
{
    // The unit is cleared before the event is built, so the Waiting event names none.
    unit_ = 0;
    deviceId_.clear();
    publish(eventOf(LineEventKind::Waiting));
}

void Line::failed(int status, const QString &reason, bool reset)
{
    LineEvent failed = eventOf(LineEventKind::Failed);
    failed.status = status;
    failed.reason = reason;
    failed.reset = reset;
    publish(failed);
}

void Line::portLost(const QString &why)
{
    say(why, LineMessage::Kind::State);
    LineEvent lost = eventOf(LineEventKind::PortLost);
    lost.reason = why;
    publish(lost);
    // While portAway_ is set, openAt reopens even at unchanged settings, does not repeat the loss
    // message, and announces the port's return.
    portAway_ = true;
}

QString Line::nextUnitText() const
{
    // The hint is given only while the run can still begin another unit within its count.
    return run_.mayBeginAnother() ? QStringLiteral(": connect the next unit") : QString();
}

bool Line::sleepUnlessEnding(int ms)
{
    QElapsedTimer slept;
    slept.start();
    // The sleep is cut into interruptCheckMs slices so an ending run is noticed within one slice.
    // The result is false whenever the run is ending, during the sleep or at its end.
    while (slept.elapsed() < ms) {
        if (run_.ending())
            return false;
        QThread::msleep(interruptCheckMs);
    }
    return !run_.ending();
}

bool Line::openAt(HostSettings settings)
{
    // An open session at the same settings is reused; any other settings reopen the port, which is
    // how the line switches between the start settings and a finished unit's own settings.
    if (session_.settings() == settings && !portAway_ && session_.isOpen())
        return true;
    const Outcome opened = session_.open(settings);
    if (opened == Outcome::Done) {
        if (portAway_) {
            say(QStringLiteral("The port is back; waiting for a unit."), LineMessage::Kind::State);
            publish(eventOf(LineEventKind::PortBack));
            // What was on the line before is not known to be there still.
            finished_.reset();
            waiting();
        }
        portAway_ = false;
        return true;
    }
    // Only the first failure is reported; later failures while the port is away stay silent and
    // are retried every reopenEveryMs.
    if (opened == Outcome::CannotOpen && !portAway_)
        portLost(session_.errorText() + QStringLiteral(" Trying again every second."));
    return false;
}

// Returns Found with report filled once a new unit answers at the line's settings with a whole,
// acceptable report and then answers once more; returns Ending when the run ends.
Line::Wait Line::waitForUnit(protocol::ConverterReport &report)
{
    // Since the finished unit last answered, and where it has been asked since.
    QElapsedTimer silent;
    silent.start();
    bool askedAtItsSettings = false;
    bool askedAtStart = false;
    // Each pass where the finished unit does not answer flips itsTurn, so its settings and the
    // start's are tried alternately.
    bool itsTurn = true;
    // Since anything last answered: a notice may be given again after that.
    QElapsedTimer quiet;
    quiet.start();
    for (;;) {
        if (run_.ending())
            return Wait::Ending;
        // A finished unit whose settings changed answers there, not at the line's: it is
        // looked for at both in turn.
        const bool atItsSettings = finished_ && finished_->at != run_.start() && itsTurn;
        const HostSettings at = atItsSettings ? finished_->at : run_.start();
        if (!openAt(at)) {
            // A port that will not open is tried again after reopenEveryMs unless the run ends
            // meanwhile.
            if (!sleepUnlessEnding(reopenEveryMs))
                return Wait::Ending;
            continue;
        }
        const Outcome answer = session_.probe(unitPollMs);
        if (answer == Outcome::Interrupted)
            return Wait::Ending;
        if (answer == Outcome::Lost) {
            portLost(session_.errorText());
            // portAway_ is now set, so the next openAt reopens the port.
            continue;
        }
        if (answer != Outcome::Done) {
            (atItsSettings ? askedAtItsSettings : askedAtStart) = true;
            itsTurn = !itsTurn;
            // A unit counts as asked everywhere once the start was asked and, when its settings
            // differ, those too. After goneAfterMs of silence it is declared gone. For example, a
            // unit left at the start settings goes after 2000 ms of unanswered probes there.
            const bool askedEverywhere
                = finished_ && askedAtStart && (askedAtItsSettings || finished_->at == run_.start());
            if (askedEverywhere && silent.elapsed() >= goneAfterMs) {
                finished_.reset();
                lastNotice_.clear();
                say(QStringLiteral("The unit is gone; waiting for the next one."), LineMessage::Kind::State);
                publish(eventOf(LineEventKind::Gone));
                waiting();
            }
            // After goneAfterMs with no answer at all, the same notice may be given again, such as
            // for a new unit with the same problem.
            if (quiet.elapsed() >= goneAfterMs)
                lastNotice_.clear();
            continue;
        }
        quiet.restart();
        protocol::ConverterReport read;
        const Outcome got = session_.readWholeReport(read);
        if (got == Outcome::Interrupted)
            return Wait::Ending;
        if (got == Outcome::Lost) {
            portLost(session_.errorText());
            continue;
        }
        if (got != Outcome::Done) {
            // Only a cut report gets a notice; other failed reads are retried silently.
            if (session_.errorText() == CutReportText())
                notice(QStringLiteral("A report stopped before it was whole (a unit taken off the line?): it starts no unit."));
            continue;
        }
        if (finished_) {
            // The same unit still answering resets the silence and both flags and gives its own
            // settings the next turn, then waits stillThereMs before asking again.
            if (IsSameUnit(read, finished_->deviceId, finished_->shows)) {
                silent.restart();
                askedAtItsSettings = askedAtStart = false;
                itsTurn = true;
                if (!sleepUnlessEnding(stillThereMs))
                    return Wait::Ending;
                continue;
            }
            // Another unit answered in the finished unit's place: it is forgotten, and the new
            // unit is considered in this same pass, when the answer came at the start settings.
            finished_.reset();
            lastNotice_.clear();
            say(QStringLiteral("The unit is gone: another one answers."), LineMessage::Kind::State);
            publish(eventOf(LineEventKind::Gone));
            waiting();
        }
        // A unit is taken at the line's settings only, as a fresh one answers.
        if (at != run_.start())
            continue;
        const QString device = Printable(DeviceIdOf(read));
        // A unit whose report has problems is not taken; the notice is said once while the text
        // stays the same, and polling goes on.
        if (const QStringList problems = UnitReportProblems(read); !problems.isEmpty()) {
            notice(QStringLiteral("Device %1 is not written: %2.").arg(device, problems.join(QStringLiteral("; "))));
            continue;
        }
        // A unit taken off just after its report must not be written into the gap.
        const Outcome confirmed = session_.probe(unitPollMs);
        if (confirmed == Outcome::Interrupted)
            return Wait::Ending;
        if (confirmed != Outcome::Done) {
            notice(QStringLiteral("Device %1 did not answer again after its report: it starts no unit.").arg(device));
            continue;
        }
        // Clearing the notice lets the next wait start fresh.
        lastNotice_.clear();
        report = read;
        return Wait::Found;
    }
}

// While the append runs, the JournalCall lists this port as in the journal, so a DatabaseWaiting
// notice in that time becomes an event for this port. The call ends before the messages. On
// failure the run stops with ExitJournal, and the line goes out as a Record message so it can be
// copied into the journal by hand.
void Line::journal(const QByteArray &line)
{
    bool appended = false;
    {
        const ProvisionRun::JournalCall call(run_, eventOf(LineEventKind::DatabaseWaiting));
        appended = run_.journal().append(line);
    }
    if (appended)
        return;
    run_.stop(ExitJournal);
    say(run_.journal().errorText(), LineMessage::Kind::Journal);
    say(QStringLiteral("The journal does not hold this outcome: record it there by hand, as the next "
                       "line gives it. The run stops before the next unit."),
        LineMessage::Kind::Journal);
    say(JsonEscaped(QString::fromUtf8(line.trimmed())), LineMessage::Kind::Record);
}

// Takes one unit from journal reservation to journaled outcome. Returns its exit status, or
// ExitDone when it was passed over, gone or swapped.
int Line::provision(const protocol::ConverterReport &before)
{
    const QString deviceId = DeviceIdOf(before);
    const QString device = Printable(deviceId);
    const QDateTime now = QDateTime::currentDateTime();
    JournalUnit unit{0, portText_, deviceId, run_.setup().bench, byPath_};
    UnitValues values;
    WritePlan plan;
    std::optional<FinishedUnit> finished;
    std::optional<Outcome> stillThere;
    protocol::ConverterReport again;
    std::optional<NetworkPlan> network;
    // Local addresses are read before the journal lock is taken, and only when a network check was
    // asked for.
    const QList<LocalAddress> local = run_.checkNetworkMs() > 0 ? LocalAddresses() : QList<LocalAddress>();
    deviceId_ = deviceId;
    publish(eventOf(LineEventKind::Connected));
    // The unit's number and its own values are taken and written down in one step under
    // the journal's lock: no other line or process can take them meanwhile.
    std::optional<ProvisionRun::JournalCall> call(std::in_place, run_, eventOf(LineEventKind::DatabaseWaiting));
    // The callback returns the line to record, or an empty line where nothing is to be recorded: a
    // unit done already without again, a problem with the values, or a unit gone or swapped
    // meanwhile. Each of these cases is handled after the update.
    const bool journaled = run_.journal().update([&](const JournalContents &contents) {
        finished = FinishedUnitReporting(contents, before);
        if (finished && !run_.again())
            return QByteArray();
        values = NextUnitValues(run_.setup(), contents, now);
        if (!values.problems.isEmpty())
            return QByteArray();
        plan = PlanWrite(before, UnitInput(run_.setup(), values.values));
        // The number is taken under the lock, one past the highest in the journal; with 41 as the
        // highest, this unit is 42, and no other line can take 42 meanwhile.
        unit.number = contents.highestUnit + 1;
        if (plan.problems.isEmpty() && run_.checkNetworkMs() > 0) {
            // The bench must be able to play its part before anything is sent.
            const NetworkPlanOrRefusal planned = PlanNetworkCheck(plan.settings, local);
            network = planned.plan;
            if (!network)
                plan.problems << planned.refusal;
        }
        if (!plan.problems.isEmpty())
            return FailedLine(unit, ExitRefused, plan.problems.join(QStringLiteral("; ")), {}, false, now);
        // Asked again while its values are held: a long journal takes seconds to read, and a
        // unit taken off or swapped meanwhile is neither written nor journaled.
        stillThere = session_.readWholeReport(again);
        if (*stillThere != Outcome::Done || !IsSameUnit(again, deviceId, before))
            return QByteArray();
        // The reservation records the unit's values and its sequenced ones.
        return ReservedLine(unit, values.values, values.sequenced, now);
    });
    call.reset();
    // When the journal update fails, the claim is released without counting the unit, and the
    // whole run stops, as interrupted or as a journal failure.
    if (!journaled) {
        const bool interrupted = run_.journal().interrupted();
        say(run_.journal().errorText(), LineMessage::Kind::Journal);
        say(QStringLiteral("Nothing was sent to this unit."), LineMessage::Kind::Journal);
        run_.finishUnit(std::nullopt);
        const int status = interrupted ? int(ExitInterrupted) : int(ExitJournal);
        run_.stop(status);
        return status;
    }
    // Each past-first note is said once per key for the whole run, not once per unit.
    for (const auto &[key, note] : std::as_const(values.pastFirst)) {
        if (run_.pastFirstTold().first(key))
            say(note);
    }
    // A unit done already is passed over and counted neither done nor failed. It is remembered at
    // its current settings so it is not taken again while it stays on the line.
    if (finished && !run_.again()) {
        if (run_.firstNoticeOf(finished->unit))
            say(QStringLiteral("Device %1 is unit %2, done already: it is not written again "
                               "(--again writes it again).")
                    .arg(device)
                    .arg(finished->unit),
                LineMessage::Kind::State);
        LineEvent passedOver = eventOf(LineEventKind::PassedOver);
        passedOver.unit = finished->unit;
        publish(passedOver);
        finished_ = UnitOnLine{deviceId, before, session_.settings()};
        run_.finishUnit(std::nullopt);
        return ExitDone;
    }
    // A problem with the values stops the whole run with ExitRefused, not just this unit.
    if (!values.problems.isEmpty()) {
        for (const QString &problem : std::as_const(values.problems))
            say(problem);
        say(QStringLiteral("Nothing was sent to this unit; the run ends."));
        run_.finishUnit(std::nullopt);
        run_.stop(ExitRefused);
        return ExitRefused;
    }
    // From here on the port's events carry the unit's number.
    unit_ = unit.number;
    // A refused plan counts as a failed unit, though nothing was sent.
    if (!plan.problems.isEmpty()) {
        // Left on the line, it would be refused again and again.
        finished_ = UnitOnLine{deviceId, before, session_.settings()};
        for (const QString &problem : std::as_const(plan.problems))
            say(problem);
        say(QStringLiteral("unit %1 failed: nothing was sent to it%2").arg(unit.number).arg(nextUnitText()),
            LineMessage::Kind::State);
        failed(ExitRefused, plan.problems.join(QStringLiteral("; ")), false);
        run_.finishUnit(false);
        return ExitRefused;
    }
    // By this point the update got as far as asking the unit again, so stillThere is set. A unit
    // gone meanwhile releases its claim uncounted, and no message is given when the cause was a
    // stop.
    if (stillThere && *stillThere != Outcome::Done) {
        run_.finishUnit(std::nullopt);
        if (*stillThere != Outcome::Interrupted)
            say(QStringLiteral("Device %1 was taken off the line before its first frame: nothing was "
                               "sent or journaled.")
                    .arg(device));
        waiting();
        return ExitDone;
    }
    if (stillThere && !IsSameUnit(again, deviceId, before)) {
        run_.finishUnit(std::nullopt);
        say(QStringLiteral("Device %1 was swapped for another unit before its first frame: nothing was "
                           "sent or journaled; the new unit starts from the beginning.")
                .arg(device));
        waiting();
        return ExitDone;
    }
    // The unit was done already, and it is written again only because of the again option.
    if (finished)
        say(QStringLiteral("Device %1 is unit %2, done already: written again (--again).").arg(device).arg(finished->unit));

    say(QStringLiteral("unit %1 (device %2) reserved%3.").arg(unit.number).arg(device, InBrackets(values.values)),
        LineMessage::Kind::State);
    LineEvent reserved = eventOf(LineEventKind::Reserved);
    reserved.values = values.values;
    publish(reserved);
    // The changes are said before the first frame is sent.
    for (const QString &change : ChangeLines(before, plan.settings))
        say(change);
    SendOptions options{run_.restartTimeoutMs(), true, deviceId};
    SendResult result = SendPlan(session_, plan, options, *this);
    std::optional<NetworkTimes> networkTimes;
    const bool networkChecked = result.status == ExitDone && network;
    // The network check runs only after a write that ended ExitDone and had a network plan. A
    // failed check replaces the result's status, reason and state, with its own state text for
    // ExitNetworkCheck and another for a check that did not finish.
    if (networkChecked) {
        const NetworkCheckResult checked = RunNetworkCheck(session_.link(), *network, run_.checkNetworkMs(),
                                                           run_.checkNetworkMs(), session_.stopRequests(), *this);
        if (checked.status == ExitDone) {
            networkTimes = checked.times;
        } else {
            result.status = checked.status;
            result.reason = checked.reason;
            result.state = checked.status == ExitNetworkCheck ? NetworkCheckStateText() : NetworkCheckUnfinishedText();
        }
    }
    const QDateTime end = QDateTime::currentDateTime();
    const QString reason = JoinedSentences(result.reason, result.state);
    const QByteArray after = ReportJsonLine(result.after);
    // A done line carries the report before and after, plus the network times when they were
    // measured; any other status is journaled as failed, with the keys sent and whether a reset
    // went out.
    if (result.status == ExitDone && networkTimes) {
        journal(DoneLine(unit, ReportJsonLine(before), after, NetworkJson(*networkTimes), end));
    } else if (result.status == ExitDone) {
        journal(DoneLine(unit, ReportJsonLine(before), after, end));
    } else {
        journal(FailedLine(unit, result.status, reason, result.sentKeys, result.resetSent, end));
    }
    // The claim taken in run() is released here: true counts the unit done, false failed.
    run_.finishUnit(result.status == ExitDone);
    // Until it is gone, the unit is known by what it reports now: the values written, or what
    // its read-back gave. Another unit in its place starts from the beginning at once.
    if (!result.swapped) {
        // When the unit was read back it is known by what it reported; otherwise it is known by
        // the settings planned. It is looked for at its next settings when a reset was sent, else
        // at the start settings.
        const bool readBack = result.status == ExitDone || result.status == ExitDifferences || networkChecked;
        finished_ = UnitOnLine{deviceId, readBack ? result.after : plan.settings,
                               result.resetSent ? plan.next : run_.start()};
    }
    // After a swap the next unit is on the line already.
    const QString next = result.swapped && run_.mayBeginAnother()
                             ? QStringLiteral(": the unit now on the line starts from the beginning")
                             : nextUnitText();
    if (result.status == ExitDone) {
        say(QStringLiteral("unit %1 done%2%3").arg(unit.number).arg(InBrackets(values.values), next),
            LineMessage::Kind::State);
        LineEvent done = eventOf(LineEventKind::Done);
        // Each written key's shown value comes from the read-back, not from the values planned.
        done.after = QJsonDocument::fromJson(after).object();
        for (const auto &[key, value] : std::as_const(values.values))
            done.values << qMakePair(key, done.after.value(key).toVariant().toString());
        done.network = networkTimes;
        publish(done);
    } else {
        // The state goes last, as the last line of a write gives it.
        say(QStringLiteral("unit %1 failed (exit status %2)%3. %4").arg(unit.number).arg(result.status).arg(next, result.state),
            LineMessage::Kind::State);
        failed(result.status, reason, result.resetSent);
    }
    // After a swap the unit in hand is cleared, so the next pass takes the new unit from the
    // start.
    if (result.swapped)
        waiting();
    return result.status;
}

int Line::run()
{
    say(QStringLiteral("Waiting for a unit at %1.").arg(session_.describe(run_.start())), LineMessage::Kind::State);
    waiting();
    const Outcome opened = session_.open(run_.start());
    // Only a first open that fails ends the line, with ExitCannotOpen; losses later on are
    // retried.
    if (opened == Outcome::CannotOpen) {
        portLost(session_.errorText());
        return ExitCannotOpen;
    }
    for (;;) {
        protocol::ConverterReport report;
        if (waitForUnit(report) == Wait::Ending)
            break;
        // Within the count: another line's unit may still fail and leave room.
        bool claimed = false;
        // The unit that answered waits here for room within the count and is taken once claimUnit
        // admits it.
        while (!(claimed = run_.claimUnit())) {
            if (!sleepUnlessEnding(unitPollMs))
                break;
        }
        if (!claimed)
            break;
        // Only an interruption ends the line at once; any other outcome goes on to the next unit.
        if (provision(report) == ExitInterrupted)
            return ExitInterrupted;
    }
    if (session_.stopAsked()) {
        say(session_.stopText());
        say(QStringLiteral("No unit was being written on this port."));
    }
    return endStatus();
}

} // namespace

int RunProvisionLine(ConverterLink &link, const QString &portText, ProvisionRun &run)
{
    Line line(link, portText, run);
    return line.run();
}

int RunProvisionLine(const PortName &port, const QString &portText, ProvisionRun &run)
{
    // The serial link lives only for this line's run.
    SerialLink link(port);
    return RunProvisionLine(link, portText, run);
}
