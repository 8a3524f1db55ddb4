#pragma once

// The command line's waits, in milliseconds, beyond the converter's own (settle, handshake,
// reply gathering, pause after a frame).

#include "protocol/ConverterTimings.h"

// A report is complete once the line has been quiet this long...
constexpr int reportQuietMs = 1000;
// ...and collecting ends after this in any case.
constexpr int reportAtMostMs = 5000;
// After RESET, one CONNECT about this often until the converter answers.
constexpr int restartAttemptMs = 1000;
