#pragma once

#include "ctl/ConverterSession.h"

#include <QString>
#include <QStringList>

enum class Command { Ports, Detect, Read, Write, Help, Version };

// What the command line asks for.
struct CtlOptions {
    Command command = Command::Help;
    QString port;
    HostSettings start;     // --speed, --parity
    bool detect = true;     // not --no-detect
    bool force = false;     // --force: go on although another program has the port open
    bool json = false;      // read --json
    QString file;           // write FILE; "-" is standard input; empty when none
    QStringList assignments; // write --set KEY=VALUE, in order
    bool verify = true;     // not --no-verify
    int restartTimeoutMs = 30000;
};

struct ParsedCommandLine {
    CtlOptions options;
    QString error; // a usage error, for standard error; empty when the line is good
};

// The arguments after the program's name. Pure.
ParsedCommandLine ParseCommandLine(const QStringList &arguments);

// The synopsis, as the usage error and --help begin.
QString UsageText();
// The whole --help text.
QString HelpText();
