#pragma once

// The fixed waits of the workflows, in milliseconds, and the timed waits as a tick interval
// and a count of ticks.

// After every port opening, before anything is sent.
constexpr int settleAfterOpenMs = 800;
// After each setting frame of Send.
constexpr int pauseAfterFrameMs = 100;
// In the receive handler, so that a reply arrives whole before it is sorted.
constexpr int gatherReplyMs = 300;

// The handshake waits for "connect ok" until Timer1's first tick.
constexpr int handshakeTimeoutMs = 500;

// The converter's restart after Send (Timer4), about 20 s; the progress bar counts the ticks.
constexpr int restartTickMs = 200;
constexpr int restartTicks = 100;

// Read gathers the report (Timer5), about 1 s; the progress bar counts the ticks.
constexpr int readTickMs = 10;
constexpr int readTicks = 100;
