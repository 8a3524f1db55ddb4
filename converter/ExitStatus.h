#pragma once

#include "converter/Outcome.h"

// The exit statuses of vx3915-ctl.
enum ExitStatus {
    ExitDone = 0,
    ExitUsage = 1,
    ExitRefused = 2,      // refused input: nothing was sent
    ExitCannotOpen = 3,   // missing, busy, or no permission
    ExitDifferences = 4,  // verification found differences
    ExitNoAnswer = 5,     // no converter answered (detection, or the restart timed out)
    ExitLinkLost = 6,     // the link was lost during the operation
    ExitNetworkCheck = 7, // the unit did not pass the network check (--check-network)
    ExitJournal = 8,      // provision's journal could not be written: what it could not record is on stderr
    ExitInterrupted = 130, // SIGINT, SIGTERM or SIGHUP; the last message says what state the converter is in
};

inline int ExitStatusOf(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Done: return ExitDone;
    case Outcome::NoAnswer: return ExitNoAnswer;
    case Outcome::CannotOpen: return ExitCannotOpen;
    case Outcome::Lost: return ExitLinkLost;
    case Outcome::Interrupted: return ExitInterrupted;
    }
    return ExitLinkLost;
}
