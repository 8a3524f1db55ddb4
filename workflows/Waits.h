#pragma once

#include <functional>

// The three ways a handler waits on the event thread.

// Blocks the event thread: no handler runs meanwhile, bytes gather in the system's buffer.
// Only a termination signal is handled at once.
void SleepEventThread(int milliseconds);

// Runs every pending event once and returns.
void ProcessPendingEvents();

// Processes events until done() holds, testing it after each pass. The first pass only runs
// what is pending; later passes block until the next event instead of spinning.
void ProcessEventsUntil(const std::function<bool()> &done);
