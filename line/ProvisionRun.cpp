/*
 * Holds what every port line of one run shares: counts of units begun, done and failed under one
 * mutex, the first nonzero stop status in an atomic, the units already noticed, and the journal
 * calls in progress per port under a second mutex. Each unit goes through claimUnit then
 * finishUnit. claimUnit admits a unit only while done plus begun stays below the count, and
 * finishUnit releases the claim and counts the outcome. journalNotice turns journal notices into
 * messages and into events for each port then inside a journal call.
 */
#include "line/ProvisionRun.h"

#include "journal/JournalStore.h"

ProvisionRun::ProvisionRun(const ProvisionSetup &setup, const LineOptions &options, LineSink &sink, StopRequests stop)
    : setup_(setup)
    , options_(options)
    , sink_(sink)
    , stop_(std::move(stop))
{
}

bool ProvisionRun::claimUnit()
{
    const std::lock_guard<std::mutex> guard(mutex_);
    // With a count of 5, 3 done and 2 begun, the claim is refused; when a begun unit fails, begun
    // drops and there is room again.
    if (options_.count > 0 && done_ + begun_ >= options_.count)
        return false;
    ++begun_;
    return true;
}

void ProvisionRun::finishUnit(std::optional<bool> done)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    // nullopt releases the claim without counting the unit done or failed.
    --begun_;
    if (done)
        ++(*done ? done_ : failed_);
}

bool ProvisionRun::ending() const
{
    if (stop_.made() > 0 || stopStatus_.load() != 0)
        return true;
    const std::lock_guard<std::mutex> guard(mutex_);
    // Units still begun do not count here, so lines with a unit in hand finish it before the count
    // ends the run.
    return options_.count > 0 && done_ >= options_.count;
}

bool ProvisionRun::mayBeginAnother() const
{
    if (ending())
        return false;
    const std::lock_guard<std::mutex> guard(mutex_);
    return options_.count == 0 || done_ + begun_ < options_.count;
}

void ProvisionRun::stop(int status)
{
    int none = 0;
    // The exchange succeeds only while no status is set, so the first stop status is kept and
    // later ones are dropped.
    stopStatus_.compare_exchange_strong(none, status);
}

bool ProvisionRun::firstNoticeOf(qint64 unit)
{
    const std::lock_guard<std::mutex> guard(mutex_);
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

ProvisionRun::JournalCall::JournalCall(ProvisionRun &run, const LineEvent &port)
    : run_(run)
    , port_(port.port)
{
    const std::lock_guard<std::mutex> guard(run_.callsMutex_);
    // Entries are keyed by port, so a port holds at most one entry.
    run_.inJournal_.insert(port_, port);
}

ProvisionRun::JournalCall::~JournalCall()
{
    const std::lock_guard<std::mutex> guard(run_.callsMutex_);
    run_.inJournal_.remove(port_);
}

void ProvisionRun::journalNotice(const JournalNotice &notice)
{
    sink_.message({LineMessage::Kind::Journal, QString(), notice.text});
    if (notice.kind == JournalNotice::Kind::Note)
        return;
    const LineEventKind kind = notice.kind == JournalNotice::Kind::DatabaseWaiting ? LineEventKind::DatabaseWaiting
                                                                                   : LineEventKind::DatabaseBack;
    QList<LineEvent> waiting;
    {
        const std::lock_guard<std::mutex> guard(callsMutex_);
        waiting = inJournal_.values();
    }
    // With no port inside a journal call, a single event carrying only the bench is sent.
    if (waiting.isEmpty()) {
        LineEvent run;
        run.bench = setup_.bench;
        waiting << run;
    }
    for (LineEvent event : std::as_const(waiting)) {
        event.kind = kind;
        event.time = QDateTime::currentDateTimeUtc();
        sink_.event(event);
    }
}
