#pragma once

#include "line/LineEvent.h"
#include "line/LineOptions.h"
#include "line/ProvisionSetup.h"
#include "serial/StopRequests.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <set>

class JournalStore;
struct JournalNotice;

// What the lines of one provision run share: the setup, the journal (and through it the
// sequences and the unit numbers), the tally against the count, the stop requests and the
// sink they all report to.
class ProvisionRun
{
public:
    ProvisionRun(const ProvisionSetup &setup, const LineOptions &options, LineSink &sink, StopRequests stop);

    const ProvisionSetup &setup() const { return setup_; }
    // The journal must be set before a line runs.
    void setJournal(JournalStore &journal) { journal_ = &journal; }
    JournalStore &journal() { return *journal_; }
    HostSettings start() const { return options_.start; }
    int restartTimeoutMs() const { return options_.restartTimeoutMs; }
    // Which sequences have said that they do not start at their FIRST.
    SaidOnce &pastFirstTold() { return pastFirstTold_; }
    // A unit that the journal records as done is written again.
    bool again() const { return options_.again; }
    // How long each unit's network connection may take, and its data; 0 when not checked.
    int checkNetworkMs() const { return options_.checkNetworkMs; }
    const StopRequests &stopRequests() const { return stop_; }
    LineSink &sink() { return sink_; }

    // A line may begin a unit only while done and begun units stay within the count.
    bool claimUnit();
    // Ends a claimed unit: done, failed, or (nothing) not begun after all.
    void finishUnit(std::optional<bool> done);
    // True once the run must end: a stop request, the count reached, or stop() called.
    bool ending() const;
    // Whether a line that has just finished its unit may begin another one: false once the run
    // ends or the units under way on other lines would reach the count.
    bool mayBeginAnother() const;
    // Ends the run with this exit status (the first one given wins).
    void stop(int status);
    // True the first time it is asked about this unit of the journal: the operator is told once
    // that a finished unit is not written again.
    bool firstNoticeOf(qint64 unit);

    int doneCount() const;
    int failedCount() const;
    int stopStatus() const;

    // A line's unit waits on the journal while this is held, so that a wait for its database is
    // shown on that port.
    class JournalCall
    {
    public:
        JournalCall(ProvisionRun &run, const LineEvent &port);
        ~JournalCall();
        JournalCall(const JournalCall &) = delete;
        JournalCall &operator=(const JournalCall &) = delete;

    private:
        ProvisionRun &run_;
        QString port_;
    };
    // What the journal tells: a message, and for a wait on its database, an event on each port
    // whose unit waits (on the run itself when none does).
    void journalNotice(const JournalNotice &notice);

private:
    const ProvisionSetup &setup_;
    LineOptions options_;
    LineSink &sink_;
    StopRequests stop_;
    JournalStore *journal_ = nullptr;
    mutable std::mutex mutex_;
    int done_ = 0;
    int failed_ = 0;
    int begun_ = 0;
    std::set<qint64> noticed_;
    std::atomic<int> stopStatus_{0};
    SaidOnce pastFirstTold_;
    // The ports in a journal call, each with its event's identity.
    std::mutex callsMutex_;
    QMap<QString, LineEvent> inJournal_;
};
