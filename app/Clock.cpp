/*
 * Returns the local time from a clock a test can set; an empty clock, the default, uses the
 * system's.
 */
#include "app/Clock.h"

namespace {

std::function<QDateTime()> &ClockSource()
{
    static std::function<QDateTime()> clock;
    return clock;
}

} // namespace

QDateTime CurrentLocalTime()
{
    if (ClockSource())
        return ClockSource()();
    return QDateTime::currentDateTime();
}

void setClockForTesting(std::function<QDateTime()> clock)
{
    ClockSource() = std::move(clock);
}
