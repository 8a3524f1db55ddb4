#pragma once

// How a step of the converter session ended; each maps to one exit status of the command line.
enum class Outcome {
    Done,
    NoAnswer,    // no converter answered (handshake, detection, report or restart)
    CannotOpen,  // the port did not open
    Lost,        // the device went away during the step
    Interrupted, // the caller's stop request was granted (a signal, in the program)
};
