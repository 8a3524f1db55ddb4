#pragma once

// The fixed waits of the workflows, in milliseconds, and the timed waits as a tick interval
// and a count of ticks. The handshake waits for "connect ok" until Timer1's first tick
// (handshakeTimeoutMs).

#include "protocol/ConverterTimings.h"

// The converter's restart after Send (Timer4), about 20 s; the progress bar counts the ticks.
constexpr int restartTickMs = 200;
constexpr int restartTicks = 100;

// Read gathers the report (Timer5), about 1 s; the progress bar counts the ticks.
constexpr int readTickMs = 10;
constexpr int readTicks = 100;
