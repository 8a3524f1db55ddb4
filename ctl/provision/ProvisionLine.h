#pragma once

#include "ctl/core/PortName.h"
#include "ctl/core/StopRequests.h"
#include "ctl/provision/ProvisionSetup.h"
#include "ctl/session/ConverterSession.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <set>

class ConverterLink;
class JournalStore;
class LiveBoard;
class Progress;

// What the lines of one provision run share: the setup, the journal (and through it the
// sequences and the unit numbers), and the tally against --count.
class ProvisionRun
{
public:
    ProvisionRun(const ProvisionSetup &setup, JournalStore &journal, HostSettings start, int restartTimeoutMs, int count,
                 bool again = false);

    const ProvisionSetup &setup() const { return setup_; }
    JournalStore &journal() { return journal_; }
    HostSettings start() const { return start_; }
    int restartTimeoutMs() const { return restartTimeoutMs_; }
    // Which sequences have said that they do not start at their FIRST.
    SaidOnce &pastFirstTold() { return pastFirstTold_; }
    // --again: a unit that the journal records as done is written again.
    bool again() const { return again_; }
    // --check-network: how long each unit's connection may take, and its data; 0 when not asked.
    void setCheckNetworkMs(int ms);
    int checkNetworkMs() const { return checkNetworkMs_; }
    // The live view the lines report to; null without one.
    LiveBoard *board() const { return board_; }
    void setBoard(LiveBoard *board) { board_ = board; }

    // A line may begin a unit only while done and begun units stay within --count.
    bool claimUnit();
    // Ends a claimed unit: done, failed, or (nothing) not begun after all.
    void finishUnit(std::optional<bool> done);
    // True once the run must end: a signal, --count reached, or stop() called.
    bool ending() const;
    // Whether a line that has just finished its unit may begin another one: false once the run
    // ends or the units under way on other lines would reach --count.
    bool mayBeginAnother() const;
    // Ends the run with this exit status (the first one given wins).
    void stop(int status);
    // True the first time it is asked about this unit of the journal: the operator is told once
    // that a finished unit is not written again.
    bool firstNoticeOf(qint64 unit);

    int doneCount() const;
    int failedCount() const;
    int stopStatus() const;

private:
    const ProvisionSetup &setup_;
    JournalStore &journal_;
    HostSettings start_;
    int restartTimeoutMs_;
    int count_;
    bool again_;
    int checkNetworkMs_ = 0;
    mutable std::mutex mutex_;
    int done_ = 0;
    int failed_ = 0;
    int begun_ = 0;
    std::set<qint64> noticed_;
    std::atomic<int> stopStatus_{0};
    SaidOnce pastFirstTold_;
    LiveBoard *board_ = nullptr;
};

// One line: unit after unit on one port until the run ends. The exit status of the line.
int RunProvisionLine(const PortName &port, const QString &portText, ProvisionRun &run, bool terminal);
// The same on any link, with its own progress and stop requests (a scripted converter's, say).
int RunProvisionLine(ConverterLink &link, const QString &portText, ProvisionRun &run, Progress &progress,
                     StopRequests stop);
