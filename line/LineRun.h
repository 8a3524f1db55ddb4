#pragma once

#include "line/LineEvent.h"
#include "line/LineOptions.h"
#include "serial/StopRequests.h"

#include <QString>

// How a run ended, for the front end's summary.
struct LineResult {
    int status = 0; // the exit status it stands for
    bool ran = false; // whether the lines ran: a summary is due
    int done = 0;
    int failed = 0;
    QString journal = {}; // the journal as messages name it (a database's password masked); empty
                          // when the run ended before it was opened
    QString missing = {}; // what the journal does not hold, said after its name; empty when nothing
};

// The provisioning line: checks the options and the template, opens the journal, says what it
// holds that the operator must know, then runs a line on each port until the count is reached,
// a line stops the run, or a stop request comes. Everything it has to say goes to `sink`.
LineResult RunLine(const LineOptions &options, LineSink &sink, const StopRequests &stop);
