#pragma once

#include "converter/Defaults.h"
#include "serial/HostSettings.h"

#include <QString>
#include <QStringList>

// What a front end asks of a provisioning line: the shell's options, or a station's set-up.
struct LineOptions {
    QStringList ports;       // each port, as given ("COM5" or a path)
    HostSettings start;      // where a fresh unit answers
    bool force = false;      // go on although another program has a port open
    QString templateFile;    // a settings file; "-" is standard input; empty when none
    QStringList assignments; // KEY=VALUE for every unit, in order
    QStringList sequences;   // KEY=FIRST, counted up unit by unit, in order
    QString journal;         // a file, or a database connection
    QString bench;           // empty: this machine's host name
    int count = 0;           // units to provision; 0 runs until stopped
    bool again = false;      // write a unit that the journal records as done
    int restartTimeoutMs = DefaultRestartTimeoutMs;
    int checkNetworkMs = 0;  // the network check's connection time; 0 when not asked
};
