/*
 * Gives event-thread handlers three waits: a blocking sleep that still reacts to termination
 * signals, one pass over pending events, and an event loop run until a caller's condition holds.
 */
#include "workflows/Waits.h"

#include "app/TerminationSignals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include <poll.h>

void SleepEventThread(int milliseconds)
{
    // A termination signal is acted on at once, as the close box is where events run.
    const QDeadlineTimer deadline(milliseconds, Qt::PreciseTimer);
    const int signalFd = PendingSignalDescriptor();
    if (signalFd < 0) {
        QThread::msleep(static_cast<unsigned long>(milliseconds));
        return;
    }
    while (!deadline.hasExpired()) {
        pollfd watched = {signalFd, POLLIN, 0};
        // A signal ends poll early; the loop then resumes until the deadline, so the full time
        // still passes.
        if (poll(&watched, 1, int(deadline.remainingTime())) > 0)
            HandlePendingSignals();
    }
}

void ProcessPendingEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void ProcessEventsUntil(const std::function<bool()> &done)
{
    ProcessPendingEvents();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
