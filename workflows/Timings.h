#pragma once

// The window's timed waits, as a tick interval (milliseconds) and a count of ticks; the
// converter's own waits, which vx3915-ctl keeps too, are protocol/ConverterTimings.h's. The
// handshake waits for "connect ok" until Timer1's first tick (handshakeTimeoutMs).

#include "protocol/ConverterTimings.h"

// The converter's restart after Send (Timer4): restartTicks ticks of restartTickMs; the
// progress bar counts the ticks.
constexpr int restartTickMs = 200;
constexpr int restartTicks = 100;

// Read gathers the report (Timer5): readTicks ticks of readTickMs; the progress bar counts
// the ticks.
constexpr int readTickMs = 10;
constexpr int readTicks = 100;
