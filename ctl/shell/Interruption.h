#pragma once

#include "serial/StopRequests.h"

#include <QString>

// SIGINT, SIGTERM and SIGHUP are counted rather than obeyed: each step of the command line
// looks at the count and decides whether it may stop there (a converter must never be left
// half-written without the operator being told). SIGPIPE is ignored, so that a write to a
// closed pipe fails as an error instead of ending the process.
void InstallInterruptHandlers();

// Signals received so far. Safe from any thread.
int InterruptCount();
// The last signal received (SIGINT, ...), 0 when none.
int LastInterruptSignal();
// "Interrupted by SIGINT." for the signal that stopped the command.
QString InterruptedText();

// The signals as a session's stop requests.
StopRequests SignalStopRequests();

class Progress;
// A command stopped by a signal before it opened its port (while it read its input): says so
// and returns the exit status.
int StopBeforeSending(Progress &progress);
