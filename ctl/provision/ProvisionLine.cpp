/*
 * Runs provisioning on one port. A Line waits for a unit to answer at the run's start settings and
 * claims a place within the run's count from ProvisionRun. It then takes the unit's number and
 * values in one journal update, sends the write plan, may check the unit's network, and journals
 * the outcome. ProvisionRun is shared between lines: its counters sit behind a mutex and its stop
 * status is atomic. finished_ remembers the last unit handled, so that it is not taken again while
 * it stays on the line.
 */
#include "ctl/provision/ProvisionLine.h"

#include "ctl/core/ChangeList.h"
#include "ctl/core/ExitStatus.h"
#include "ctl/core/FinishedUnits.h"
#include "ctl/core/NetworkPlan.h"
#include "ctl/core/Printable.h"
#include "ctl/core/ReportOutput.h"
#include "ctl/core/SessionTexts.h"
#include "ctl/core/UnitIdentity.h"
#include "ctl/core/Wording.h"
#include "ctl/provision/JournalStore.h"
#include "ctl/session/ConverterWrite.h"
#include "ctl/session/LocalAddresses.h"
#include "ctl/session/NetworkCheck.h"
#include "ctl/session/SerialLink.h"
#include "ctl/session/Timings.h"
#include "ctl/shell/Interruption.h"
#include "ctl/shell/Progress.h"

#include <QElapsedTimer>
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

// Gives " (a, b)" built from the printable value texts, in the order the values come, or an empty
// string when there are none.
QString ValuesText(const KeyTexts &values)
{
    QStringList texts;
    for (const auto &value : values)
        texts << Printable(value.second);
    return texts.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(texts.join(QStringLiteral(", ")));
}

class Line
{
public:
    Line(ConverterLink &link, QString portText, ProvisionRun &run, Progress &progress, StopRequests stop)
        : portText_(std::move(portText))
        , byPath_(link.byPathName())
        , run_(run)
        , progress_(progress)
        , session_(link, progress_, std::move(stop))
    {
    }

    int run();

private:
    // Found means the report argument holds a fresh unit's report; Ending means the run is ending
    // and nothing was filled in.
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
    Progress &progress_;
    ConverterSession session_;
    std::optional<UnitOnLine> finished_;
    QString lastNotice_;
    bool portAway_ = false;
};

// Interrupted as soon as any interrupt was counted, whether or not a unit was being written.
int Line::endStatus() const
{
    return InterruptCount() > 0 ? int(ExitInterrupted) : int(ExitDone);
}

void Line::notice(const QString &text)
{
    // Only an exact repeat is held back; callers clear lastNotice_ to let the same text through
    // again.
    if (text == lastNotice_)
        return;
    lastNotice_ = text;
    progress_.message(text);
}

QString Line::nextUnitText() const
{
    // Appended to unit messages only when the run can still begin another unit under its count and
    // stop state.
    return run_.mayBeginAnother() ? QStringLiteral(": connect the next unit") : QString();
}

// Sleeps in steps of interruptCheckMs and returns false as soon as the run is ending. A true
// result means the whole time passed and the run still goes on.
bool Line::sleepUnlessEnding(int ms)
{
    QElapsedTimer slept;
    slept.start();
    while (slept.elapsed() < ms) {
        if (run_.ending())
            return false;
        QThread::msleep(interruptCheckMs);
    }
    return !run_.ending();
}

bool Line::openAt(HostSettings settings)
{
    // A port marked away is reopened even when the session reports itself open, because a lost
    // link leaves that flag set.
    if (session_.settings() == settings && !portAway_ && session_.isOpen())
        return true;
    const Outcome opened = session_.open(settings);
    if (opened == Outcome::Done) {
        if (portAway_)
            progress_.message(QStringLiteral("The port is back; waiting for a unit."));
        portAway_ = false;
        return true;
    }
    // The open failure is told once per absence; portAway_ stays set until an open succeeds, and
    // that success is then announced. Other failed outcomes return false silently.
    if (opened == Outcome::CannotOpen && !portAway_) {
        progress_.message(session_.errorText() + QStringLiteral(" Trying again every second."));
        portAway_ = true;
    }
    return false;
}

Line::Wait Line::waitForUnit(protocol::ConverterReport &report)
{
    // Since the finished unit last answered, and where it has been asked since.
    QElapsedTimer silent;
    silent.start();
    // These two flags record where the finished unit was probed without an answer since it last
    // answered; itsTurn alternates the probes between its settings and the line's.
    bool askedAtItsSettings = false;
    bool askedAtStart = false;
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
        // With a finished unit at changed settings, successive probes go to its settings, then the
        // start settings, then its settings again, and so on. Without one, every probe uses the
        // start settings.
        const HostSettings at = atItsSettings ? finished_->at : run_.start();
        if (!openAt(at)) {
            if (!sleepUnlessEnding(reopenEveryMs))
                return Wait::Ending;
            continue;
        }
        const Outcome answer = session_.probe(unitPollMs);
        if (answer == Outcome::Interrupted)
            return Wait::Ending;
        if (answer == Outcome::Lost) {
            progress_.message(session_.errorText());
            // Marking the port away makes the next openAt reopen it.
            portAway_ = true;
            continue;
        }
        if (answer != Outcome::Done) {
            (atItsSettings ? askedAtItsSettings : askedAtStart) = true;
            itsTurn = !itsTurn;
            const bool askedEverywhere
                = finished_ && askedAtStart && (askedAtItsSettings || finished_->at == run_.start());
            if (askedEverywhere && silent.elapsed() >= goneAfterMs) {
                finished_.reset();
                lastNotice_.clear();
                progress_.message(QStringLiteral("The unit is gone; waiting for the next one."));
            }
            // After goneAfterMs with no answer at all, a notice held back as a repeat may be given
            // again.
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
            progress_.message(session_.errorText());
            portAway_ = true;
            continue;
        }
        if (got != Outcome::Done) {
            if (session_.errorText() == CutReportText())
                notice(QStringLiteral("A report stopped before it was whole (a unit taken off the line?): it starts no unit."));
            continue;
        }
        if (finished_) {
            // Still the same unit: the silence clock and both flags start over, the next probe
            // goes to its settings, and it is asked again after stillThereMs.
            if (IsSameUnit(read, finished_->deviceId, finished_->shows)) {
                silent.restart();
                askedAtItsSettings = askedAtStart = false;
                itsTurn = true;
                if (!sleepUnlessEnding(stillThereMs))
                    return Wait::Ending;
                continue;
            }
            // Another unit answers in its place. It is considered below at once, without waiting
            // for the gone timeout.
            finished_.reset();
            lastNotice_.clear();
            progress_.message(QStringLiteral("The unit is gone: another one answers."));
        }
        // A unit is taken at the line's settings only, as a fresh one answers.
        if (at != run_.start())
            continue;
        const QString device = Printable(DeviceIdOf(read));
        // A report with problems is told through notice, so the same refusal is not repeated every
        // poll while that unit stays on the line.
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
        // Cleared so that notices about the next unit are not held back as repeats of this one's.
        lastNotice_.clear();
        report = read;
        return Wait::Found;
    }
}

void Line::journal(const QByteArray &line)
{
    // A failed append already counts as unrecorded in the journal store. stop keeps only the first
    // status set, so an earlier stop reason wins over ExitJournal.
    if (run_.journal().append(line))
        return;
    run_.stop(ExitJournal);
    progress_.message(run_.journal().errorText());
    progress_.message(QStringLiteral("The journal does not hold this outcome: record it there by hand, as the next "
                                     "line gives it. The run stops before the next unit."));
    // On a line of its own, to be copied as it is.
    progress_.finish();
    // A non-terminal Progress prints the escaped line with no port prefix or board, ready to be
    // pasted into the journal.
    Progress(false).message(JsonEscaped(QString::fromUtf8(line.trimmed())));
}

// Handles one claimed unit from reservation to outcome. Every path calls finishUnit once to
// release the claim made in run(). The result is an exit status; run() ends only on
// ExitInterrupted.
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
    const QList<LocalAddress> local = run_.checkNetworkMs() > 0 ? LocalAddresses() : QList<LocalAddress>();
    // The unit's number and its own values are taken and written down in one step under
    // the journal's lock: no other line or process can take them meanwhile.
    const bool journaled = run_.journal().update([&](const JournalContents &contents) {
        // A unit the journal already shows as finished writes nothing in the journal unless
        // --again is given.
        finished = FinishedUnitReporting(contents, before);
        if (finished && !run_.again())
            return QByteArray();
        // Value problems leave the journal untouched; they are acted on after the update returns.
        values = NextUnitValues(run_.setup(), contents, now);
        if (!values.problems.isEmpty())
            return QByteArray();
        plan = PlanWrite(before, UnitInput(run_.setup(), values.values));
        // Numbering continues from the journal as read under the lock: a highest unit of 41 gives
        // 42, including for a refused plan's failed line.
        unit.number = contents.highestUnit + 1;
        if (plan.problems.isEmpty() && run_.checkNetworkMs() > 0) {
            // The bench must be able to play its part before anything is sent.
            const NetworkPlanOrRefusal planned = PlanNetworkCheck(plan.settings, local);
            network = planned.plan;
            if (!network)
                plan.problems << planned.refusal;
        }
        // A refused plan is journaled at once as a failed line under the new number, so that
        // number is used up.
        if (!plan.problems.isEmpty())
            return FailedLine(unit, ExitRefused, plan.problems.join(QStringLiteral("; ")), {}, false, now);
        // Asked again while its values are held: a long journal takes seconds to read, and a
        // unit taken off or swapped meanwhile is neither written nor journaled.
        stillThere = session_.readWholeReport(again);
        // An empty line writes nothing; whether the unit left or was swapped is told after the
        // update from stillThere and again.
        if (*stillThere != Outcome::Done || !IsSameUnit(again, deviceId, before))
            return QByteArray();
        return ReservedLine(unit, values.values, values.sequenced, now);
    });
    // The update failed while waiting for the lock, reading the journal, finding problems in it,
    // or writing to it. Nothing was sent to the unit. The claim is released without counting the
    // unit, and the whole run stops with the interrupted or journal status.
    if (!journaled) {
        const bool interrupted = run_.journal().interrupted();
        progress_.message(run_.journal().errorText());
        progress_.message(QStringLiteral("Nothing was sent to this unit."));
        run_.finishUnit(std::nullopt);
        const int status = interrupted ? int(ExitInterrupted) : int(ExitJournal);
        run_.stop(status);
        return status;
    }
    // Each note is shown only when pastFirstTold reports its key for the first time in this run.
    for (const auto &[key, note] : std::as_const(values.pastFirst)) {
        if (run_.pastFirstTold().first(key))
            progress_.message(note);
    }
    // Told once per unit number per run. The unit is remembered at the current session settings,
    // so it stays untaken while it answers there.
    if (finished && !run_.again()) {
        if (run_.firstNoticeOf(finished->unit))
            progress_.message(QStringLiteral("Device %1 is unit %2, done already: it is not written again "
                                             "(--again writes it again).")
                                  .arg(device)
                                  .arg(finished->unit));
        finished_ = UnitOnLine{deviceId, before, session_.settings()};
        run_.finishUnit(std::nullopt);
        return ExitDone;
    }
    // Problems with the values themselves end the whole run, not just this unit.
    if (!values.problems.isEmpty()) {
        for (const QString &problem : std::as_const(values.problems))
            progress_.message(problem);
        progress_.message(QStringLiteral("Nothing was sent to this unit; the run ends."));
        run_.finishUnit(std::nullopt);
        run_.stop(ExitRefused);
        return ExitRefused;
    }
    if (!plan.problems.isEmpty()) {
        // Left on the line, it would be refused again and again.
        finished_ = UnitOnLine{deviceId, before, session_.settings()};
        for (const QString &problem : std::as_const(plan.problems))
            progress_.message(problem);
        progress_.message(QStringLiteral("unit %1 failed: nothing was sent to it%2").arg(unit.number).arg(nextUnitText()));
        // Counted as a failed unit, matching the failed line already journaled.
        run_.finishUnit(false);
        return ExitRefused;
    }
    // stillThere is set only when the update got as far as asking again. An interrupted ask is not
    // told here; the run is ending and waitForUnit returns Ending next.
    if (stillThere && *stillThere != Outcome::Done) {
        run_.finishUnit(std::nullopt);
        if (*stillThere != Outcome::Interrupted)
            progress_.message(QStringLiteral("Device %1 was taken off the line before its first frame: nothing was "
                                             "sent or journaled.")
                                  .arg(device));
        return ExitDone;
    }
    // The claim is released uncounted, and finished_ stays unset, so the new unit can be taken on
    // the next wait.
    if (stillThere && !IsSameUnit(again, deviceId, before)) {
        run_.finishUnit(std::nullopt);
        progress_.message(QStringLiteral("Device %1 was swapped for another unit before its first frame: nothing was "
                                         "sent or journaled; the new unit starts from the beginning.")
                              .arg(device));
        return ExitDone;
    }
    if (finished)
        progress_.message(QStringLiteral("Device %1 is unit %2, done already: written again (--again).")
                              .arg(device)
                              .arg(finished->unit));

    progress_.message(QStringLiteral("unit %1 (device %2) reserved%3.").arg(unit.number).arg(device, ValuesText(values.values)));
    for (const QString &change : ChangeLines(before, plan.settings))
        progress_.message(change);
    SendOptions options{run_.restartTimeoutMs(), true, deviceId};
    SendResult result = SendPlan(session_, plan, options, progress_);
    std::optional<NetworkTimes> networkTimes;
    // The network check runs only after a successful write, and only when a network plan was made
    // under the journal's lock.
    const bool networkChecked = result.status == ExitDone && network;
    if (networkChecked) {
        const NetworkCheckResult checked = RunNetworkCheck(session_.link(), *network, run_.checkNetworkMs(),
                                                           run_.checkNetworkMs(), session_.stopRequests(), progress_);
        if (checked.status == ExitDone) {
            networkTimes = checked.times;
        } else {
            // A failed or unfinished check replaces the write's status, reason and state, so the
            // failed line records the check.
            result.status = checked.status;
            result.reason = checked.reason;
            result.state = checked.status == ExitNetworkCheck ? NetworkCheckStateText() : NetworkCheckUnfinishedText();
        }
    }
    const QDateTime end = QDateTime::currentDateTime();
    // Three line forms: done with network times, done without a check, or failed with the keys
    // sent and whether a reset was sent.
    if (result.status == ExitDone && networkTimes) {
        journal(DoneLine(unit, ReportJsonLine(before), ReportJsonLine(result.after), NetworkJson(*networkTimes), end));
    } else if (result.status == ExitDone) {
        journal(DoneLine(unit, ReportJsonLine(before), ReportJsonLine(result.after), end));
    } else {
        journal(FailedLine(unit, result.status, JoinedSentences(result.reason, result.state), result.sentKeys,
                           result.resetSent, end));
    }
    // Counted done or failed, which ending() and mayBeginAnother() read for --count.
    run_.finishUnit(result.status == ExitDone);
    // Until it is gone, the unit is known by what it reports now: the values written, or what
    // its read-back gave. Another unit in its place starts from the beginning at once.
    if (!result.swapped) {
        const bool readBack = result.status == ExitDone || result.status == ExitDifferences || networkChecked;
        // The unit is looked for at plan.next when a reset was sent to it, else at the line's
        // start settings.
        finished_ = UnitOnLine{deviceId, readBack ? result.after : plan.settings,
                               result.resetSent ? plan.next : run_.start()};
    }
    // After a swap the next unit is on the line already.
    const QString next = result.swapped && run_.mayBeginAnother()
                             ? QStringLiteral(": the unit now on the line starts from the beginning")
                             : nextUnitText();
    // The failed message ends with the state text, as the write's own last line does.
    if (result.status == ExitDone) {
        progress_.message(QStringLiteral("unit %1 done%2%3").arg(unit.number).arg(ValuesText(values.values), next));
    } else {
        // The state goes last, as the last line of a write gives it.
        progress_.message(QStringLiteral("unit %1 failed (exit status %2)%3. %4").arg(unit.number).arg(result.status).arg(next, result.state));
    }
    return result.status;
}

// Only a CannotOpen on the first open ends the line with ExitCannotOpen; other open outcomes leave
// waitForUnit to reopen. Each found unit must claim a place before it is provisioned.
int Line::run()
{
    progress_.message(QStringLiteral("Waiting for a unit at %1.").arg(session_.describe(run_.start())));
    const Outcome opened = session_.open(run_.start());
    if (opened == Outcome::CannotOpen) {
        progress_.message(session_.errorText());
        return ExitCannotOpen;
    }
    for (;;) {
        protocol::ConverterReport report;
        if (waitForUnit(report) == Wait::Ending)
            break;
        // Within --count: another line's unit may still fail and leave room.
        bool claimed = false;
        // While the count is full, claiming is tried again every unitPollMs; a run that ends
        // meanwhile leaves the unit untaken.
        while (!(claimed = run_.claimUnit())) {
            if (!sleepUnlessEnding(unitPollMs))
                break;
        }
        if (!claimed)
            break;
        if (provision(report) == ExitInterrupted)
            return ExitInterrupted;
    }
    // Told when the loop ended for an interrupt or a session stop request rather than for a
    // reached count.
    if (InterruptCount() > 0 || session_.stopAsked()) {
        progress_.message(session_.stopAsked() ? session_.stopText() : InterruptedText());
        progress_.message(QStringLiteral("No unit was being written on this port."));
    }
    return endStatus();
}

} // namespace

// A count of 0 means no limit on units, as claimUnit and mayBeginAnother read it.
ProvisionRun::ProvisionRun(const ProvisionSetup &setup, JournalStore &journal, HostSettings start, int restartTimeoutMs,
                           int count, bool again)
    : setup_(setup)
    , journal_(journal)
    , start_(start)
    , restartTimeoutMs_(restartTimeoutMs)
    , count_(count)
    , again_(again)
{
}

void ProvisionRun::setCheckNetworkMs(int ms)
{
    checkNetworkMs_ = ms;
}

bool ProvisionRun::claimUnit()
{
    const std::lock_guard<std::mutex> guard(mutex_);
    // Units in progress count against the limit. With a count of 5, 3 done and 2 begun, claims are
    // refused; if one begun unit fails, 3 + 1 = 4 and the next claim succeeds.
    if (count_ > 0 && done_ + begun_ >= count_)
        return false;
    ++begun_;
    return true;
}

void ProvisionRun::finishUnit(std::optional<bool> done)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    // Each call must follow one successful claimUnit. A null done releases the claim without
    // counting a done or failed unit.
    --begun_;
    if (done)
        ++(*done ? done_ : failed_);
}

bool ProvisionRun::ending() const
{
    if (InterruptCount() > 0 || stopStatus_.load() != 0)
        return true;
    const std::lock_guard<std::mutex> guard(mutex_);
    // Only done units end the run by count; failed ones leave room for more.
    return count_ > 0 && done_ >= count_;
}

bool ProvisionRun::mayBeginAnother() const
{
    if (ending())
        return false;
    const std::lock_guard<std::mutex> guard(mutex_);
    // Unlike ending(), units in progress count here too: 3 done and 2 begun under a count of 5
    // allow no other.
    return count_ == 0 || done_ + begun_ < count_;
}

void ProvisionRun::stop(int status)
{
    int none = 0;
    // Only the first nonzero status is kept; later calls leave it unchanged, and a status of 0
    // sets nothing.
    stopStatus_.compare_exchange_strong(none, status);
}

bool ProvisionRun::firstNoticeOf(qint64 unit)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    // True only the first time a unit number is passed in this run.
    return noticed_.insert(unit).second;
}

int ProvisionRun::doneCount() const
{
    const std::lock_guard<std::mutex> guard(mutex_);
    return done_;
}

int ProvisionRun::failedCount() const
{
    const std::lock_guard<std::mutex> guard(mutex_);
    return failed_;
}

int ProvisionRun::stopStatus() const
{
    return stopStatus_.load();
}

int RunProvisionLine(ConverterLink &link, const QString &portText, ProvisionRun &run, Progress &progress,
                     StopRequests stop)
{
    // The line borrows link, run and progress for the whole call; all must outlive it.
    Line line(link, portText, run, progress, std::move(stop));
    return line.run();
}

int RunProvisionLine(const PortName &port, const QString &portText, ProvisionRun &run, bool terminal)
{
    SerialLink link(port);
    // The journal keeps the path as given; the terminal gets it escaped.
    Progress progress(terminal, ShownName(port) + QStringLiteral(": "), run.board());
    // Stop requests come from signals; this line shares the run's counters with any other lines
    // given the same run.
    return RunProvisionLine(link, portText, run, progress, SignalStopRequests());
}
