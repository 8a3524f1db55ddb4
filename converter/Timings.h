#pragma once

// The command line's waits, in milliseconds, beyond the converter's own (settle, handshake,
// reply gathering, pause after a frame).

#include "protocol/ConverterTimings.h"

// A report that carries every field is complete once the line has then been quiet this long...
constexpr int reportCompleteQuietMs = 150;
// ...one that lacks a field, once the line has been quiet this long...
constexpr int reportQuietMs = 1000;
// ...and collecting ends after this in any case.
constexpr int reportAtMostMs = 5000;
// After RESET, one CONNECT this often until the converter answers.
constexpr int restartAttemptMs = 250;
// No wait lasts longer than this before it looks for a signal: stopping feels immediate.
constexpr int interruptCheckMs = 50;

// What is kept of the line, beyond the waits: a report is some 500 bytes, so more than this
// without a pause is something else talking...
constexpr qsizetype reportAtMostBytes = qsizetype{16} * 1024;
// ...and while waiting for "connect ok" only the latest bytes can still hold it.
constexpr qsizetype replyTailBytes = 256;
// A line that keeps talking is read in pauses of this long, so that it cannot keep the
// processor busy.
constexpr int floodPauseMs = 20;
