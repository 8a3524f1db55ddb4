#include "ctl/shell/Interruption.h"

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
    // Restarted calls keep Qt's waits intact; the steps wait in short slices and look often.
    action.sa_flags = SA_RESTART;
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
