#include "ctl/provision/ProvisionLine.h"

#include "ctl/core/ChangeList.h"
#include "ctl/core/ExitStatus.h"
#include "ctl/core/Printable.h"
#include "ctl/core/ReportOutput.h"
#include "ctl/provision/Journal.h"
#include "ctl/session/ConverterWrite.h"
#include "ctl/session/SerialLink.h"
#include "ctl/session/Timings.h"
#include "ctl/shell/Interruption.h"
#include "ctl/shell/Progress.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

// While waiting for a unit, one CONNECT this often.
constexpr int unitPollMs = 250;
// A unit that has not answered this long has been taken off the line.
constexpr int goneAfterMs = 2000;
// A finished unit still on the line is asked who it is this often.
constexpr int stillThereMs = 500;
// A port that went away is tried again this often.
constexpr int reopenEveryMs = 1000;

QString DeviceIdOf(const protocol::ConverterReport &report)
{
    const protocol::FieldUpdate *id = report.find(protocol::ReportField::DeviceId);
    return id != nullptr ? id->value : QString();
}

QString ValuesText(const KeyTexts &values)
{
    QStringList texts;
    for (const auto &value : values)
        texts << value.second;
    return texts.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(texts.join(QStringLiteral(", ")));
}

class Line
{
public:
    Line(const PortName &port, QString portText, ProvisionRun &run, bool terminal)
        : portText_(std::move(portText))
        , run_(run)
        , link_(port)
        // The journal keeps the path as given; the terminal gets it escaped.
        , progress_(terminal, ShownName(port) + QStringLiteral(": "))
        , session_(link_, progress_, SignalStopRequests())
    {
    }

    int run();

private:
    enum class Wait { Found, Ending };
    Wait waitForUnit(protocol::ConverterReport &report);
    bool openAtStart();
    bool sleepUnlessEnding(int ms);
    int provision(const protocol::ConverterReport &before);
    void journal(const QByteArray &line);
    int endStatus() const;

    QString portText_;
    ProvisionRun &run_;
    SerialLink link_;
    Progress progress_;
    ConverterSession session_;
    std::optional<QString> lastDeviceId_;
    bool portAway_ = false;
};

int Line::endStatus() const
{
    return InterruptCount() > 0 ? int(ExitInterrupted) : int(ExitDone);
}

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

bool Line::openAtStart()
{
    if (link_.isOpen() && session_.settings() == run_.start())
        return true;
    const Outcome opened = session_.open(run_.start());
    if (opened == Outcome::Done) {
        if (portAway_)
            progress_.message(QStringLiteral("The port is back; waiting for a unit."));
        portAway_ = false;
        return true;
    }
    if (opened == Outcome::CannotOpen && !portAway_) {
        progress_.message(session_.errorText() + QStringLiteral(" Trying again every second."));
        portAway_ = true;
    }
    return false;
}

Line::Wait Line::waitForUnit(protocol::ConverterReport &report)
{
    QElapsedTimer silent;
    silent.start();
    for (;;) {
        if (run_.ending())
            return Wait::Ending;
        if (!openAtStart()) {
            if (!sleepUnlessEnding(reopenEveryMs))
                return Wait::Ending;
            continue;
        }
        const Outcome answer = session_.probe(unitPollMs);
        if (answer == Outcome::Interrupted)
            return Wait::Ending;
        if (answer == Outcome::Lost) {
            progress_.message(session_.errorText());
            portAway_ = true;
            continue;
        }
        if (answer != Outcome::Done) {
            if (lastDeviceId_ && silent.elapsed() >= goneAfterMs) {
                lastDeviceId_.reset();
                progress_.message(QStringLiteral("The unit is gone; waiting for the next one."));
            }
            continue;
        }
        QString text;
        const Outcome read = session_.readReport(text);
        if (read == Outcome::Interrupted)
            return Wait::Ending;
        if (read != Outcome::Done)
            continue;
        report = protocol::ReadReport(text);
        // A finished unit left on the line is never written twice.
        if (lastDeviceId_ && DeviceIdOf(report) == *lastDeviceId_) {
            silent.restart();
            if (!sleepUnlessEnding(stillThereMs))
                return Wait::Ending;
            continue;
        }
        return Wait::Found;
    }
}

void Line::journal(const QByteArray &line)
{
    if (run_.journal().append(line))
        return;
    run_.stop(ExitJournal);
    progress_.message(run_.journal().errorText());
    progress_.message(QStringLiteral("The journal does not hold this outcome: record it there by hand, as the next "
                                     "line gives it. The run stops before the next unit."));
    // On a line of its own, to be copied as it is.
    progress_.finish();
    Progress(false).message(JsonEscaped(QString::fromUtf8(line.trimmed())));
}

int Line::provision(const protocol::ConverterReport &before)
{
    const QString deviceId = DeviceIdOf(before);
    const QDateTime now = QDateTime::currentDateTime();
    JournalUnit unit{0, portText_, deviceId};
    UnitValues values;
    WritePlan plan;
    // The unit's number and its own values are taken and written down in one step under
    // the journal's lock: no other line or process can take them meanwhile.
    const bool journaled = run_.journal().update([&](const JournalContents &contents) {
        values = NextUnitValues(run_.setup(), contents, now);
        if (!values.problems.isEmpty())
            return QByteArray();
        plan = PlanWrite(before, UnitInput(run_.setup(), values.values));
        unit.number = contents.highestUnit + 1;
        if (!plan.problems.isEmpty())
            return FailedLine(unit, ExitRefused, plan.problems.join(QStringLiteral("; ")), {}, false, now);
        return ReservedLine(unit, values.values, values.sequenced, now);
    });
    if (!journaled) {
        const bool interrupted = run_.journal().interrupted();
        progress_.message(run_.journal().errorText());
        progress_.message(QStringLiteral("Nothing was sent to this unit."));
        run_.finishUnit(std::nullopt);
        const int status = interrupted ? int(ExitInterrupted) : int(ExitJournal);
        run_.stop(status);
        return status;
    }
    for (const auto &[key, note] : std::as_const(values.pastFirst)) {
        if (run_.pastFirstTold().first(key))
            progress_.message(note);
    }
    if (!values.problems.isEmpty()) {
        for (const QString &problem : std::as_const(values.problems))
            progress_.message(problem);
        progress_.message(QStringLiteral("Nothing was sent to this unit; the run ends."));
        run_.finishUnit(std::nullopt);
        run_.stop(ExitRefused);
        return ExitRefused;
    }
    lastDeviceId_ = deviceId;
    if (!plan.problems.isEmpty()) {
        for (const QString &problem : std::as_const(plan.problems))
            progress_.message(problem);
        progress_.message(QStringLiteral("unit %1 failed: nothing was sent to it: connect the next unit").arg(unit.number));
        run_.finishUnit(false);
        return ExitRefused;
    }

    progress_.message(QStringLiteral("unit %1 (device %2) reserved%3.").arg(unit.number).arg(deviceId, ValuesText(values.values)));
    for (const QString &change : ChangeLines(before, plan.settings))
        progress_.message(change);
    const SendResult result = SendPlan(session_, plan, {run_.restartTimeoutMs(), true}, progress_);
    const QDateTime end = QDateTime::currentDateTime();
    if (result.status == ExitDone) {
        journal(DoneLine(unit, ReportJsonLine(before), ReportJsonLine(result.after), end));
    } else {
        journal(FailedLine(unit, result.status, result.reason + QLatin1Char(' ') + result.state, result.sentKeys,
                           result.resetSent, end));
    }
    run_.finishUnit(result.status == ExitDone);
    const QString next = run_.ending() ? QString() : QStringLiteral(": connect the next unit");
    if (result.status == ExitDone) {
        progress_.message(QStringLiteral("unit %1 done%2%3").arg(unit.number).arg(ValuesText(values.values), next));
    } else {
        // The state goes last, as the last line of a write gives it.
        progress_.message(QStringLiteral("unit %1 failed (exit status %2)%3. %4").arg(unit.number).arg(result.status).arg(next, result.state));
    }
    return result.status;
}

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
        while (!(claimed = run_.claimUnit())) {
            if (!sleepUnlessEnding(unitPollMs))
                break;
        }
        if (!claimed)
            break;
        if (provision(report) == ExitInterrupted)
            return ExitInterrupted;
    }
    if (InterruptCount() > 0) {
        progress_.message(InterruptedText());
        progress_.message(QStringLiteral("No unit was being written on this port."));
    }
    return endStatus();
}

} // namespace

ProvisionRun::ProvisionRun(const ProvisionSetup &setup, Journal &journal, HostSettings start, int restartTimeoutMs,
                           int count)
    : setup_(setup)
    , journal_(journal)
    , start_(start)
    , restartTimeoutMs_(restartTimeoutMs)
    , count_(count)
{
}

bool ProvisionRun::claimUnit()
{
    const std::lock_guard<std::mutex> guard(mutex_);
    if (count_ > 0 && done_ + begun_ >= count_)
        return false;
    ++begun_;
    return true;
}

void ProvisionRun::finishUnit(std::optional<bool> done)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    --begun_;
    if (done)
        ++(*done ? done_ : failed_);
}

bool ProvisionRun::ending() const
{
    if (InterruptCount() > 0 || stopStatus_.load() != 0)
        return true;
    const std::lock_guard<std::mutex> guard(mutex_);
    return count_ > 0 && done_ >= count_;
}

void ProvisionRun::stop(int status)
{
    int none = 0;
    stopStatus_.compare_exchange_strong(none, status);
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

int RunProvisionLine(const PortName &port, const QString &portText, ProvisionRun &run, bool terminal)
{
    Line line(port, portText, run, terminal);
    return line.run();
}
