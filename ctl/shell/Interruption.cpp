#include "ctl/shell/Interruption.h"

#include "converter/ConverterStateText.h"
#include "converter/ExitStatus.h"
#include "ctl/shell/Progress.h"

#include <atomic>
#include <csignal>

namespace {

std::atomic<int> receivedCount{0};
std::atomic<int> lastSignal{0};

static_assert(std::atomic<int>::is_always_lock_free, "used from a signal handler");

void OnInterrupt(int signalNumber)
{
    lastSignal.store(signalNumber);
    receivedCount.fetch_add(1);
}

} // namespace

void InstallInterruptHandlers()
{
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a signal ends a blocked read, write, open or poll with EINTR, and each
    // loop that retries decides whether the count lets it wait on. Qt's own waits resume with
    // their remaining time; the steps wait in short slices and look often.
    action.sa_flags = 0;
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signalNumber, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

int InterruptCount()
{
    return receivedCount.load();
}

int LastInterruptSignal()
{
    return lastSignal.load();
}

QString InterruptedText()
{
    switch (LastInterruptSignal()) {
    case SIGINT: return QStringLiteral("Interrupted by SIGINT.");
    case SIGTERM: return QStringLiteral("Interrupted by SIGTERM.");
    case SIGHUP: return QStringLiteral("Interrupted by SIGHUP.");
    default: break;
    }
    return QStringLiteral("Interrupted.");
}

StopRequests SignalStopRequests()
{
    return {InterruptCount, InterruptedText};
}

int StopBeforeSending(Progress &progress)
{
    progress.message(InterruptedText());
    progress.message(ConverterStateText(WriteStage::BeforeFrames, {}, 0));
    return ExitInterrupted;
}
