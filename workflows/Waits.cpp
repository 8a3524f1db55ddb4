#include "workflows/Waits.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

void SleepEventThread(int milliseconds)
{
    QThread::msleep(static_cast<unsigned long>(milliseconds));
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
