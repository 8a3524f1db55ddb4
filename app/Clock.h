#pragma once

#include <QDateTime>
#include <functional>

// The current local date and time; tests can set the clock.
QDateTime CurrentLocalTime();
void setClockForTesting(std::function<QDateTime()> clock);
