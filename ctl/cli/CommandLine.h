#pragma once

#include "converter/Defaults.h"
#include "serial/HostSettings.h"

#include <QString>
#include <QStringList>

#include <optional>

enum class Command { Ports, Detect, Read, Write, Provision, UdevRule, Journal, Help, Version };

// What the command line asks for.
struct CtlOptions {
    Command command = Command::Help;
    // The --port of detect, read and write.
    QString port() const { return ports.value(0); }
    QStringList ports;      // every --port, in order (only provision takes more than one)
    HostSettings start;     // --speed, --parity
    bool detect = true;     // not --no-detect
    bool force = false;     // --force: go on although another program has the port open;
                            // write: send even when nothing changes
    bool json = false;      // read --json
    QString file;           // write FILE, provision TEMPLATE; "-" is standard input; empty when none
    QStringList assignments; // write and provision --set KEY=VALUE, in order
    bool verify = true;     // not --no-verify
    bool dryRun = false;    // write --dry-run: read, check, show the changes, send nothing
    int restartTimeoutMs = DefaultRestartTimeoutMs; // --restart-timeout
    QString journal;        // provision --journal FILE or database connection
    QString bench;          // provision --bench NAME; empty: the host name
    QStringList sequences;  // provision --next KEY=FIRST, in order
    int count = 0;          // provision --count N; 0 runs until interrupted
    bool again = false;     // provision --again: write a unit that the journal records as done
    int checkNetworkMs = 0; // write and provision --check-network[=S]: how long the connection may take
                            // (and the data as long again); 0 when not asked
    QString journalAction;  // journal export, summary or import
    QStringList journalArguments; // its JOURNAL, or import's FILE and DATABASE
    bool csv = false;       // journal export --csv
    bool quiet = false;     // provision --quiet: the summary, and messages that are not a port's state
    QString events;         // provision --events FILE or "-": the event stream; empty when not asked
    QString name;           // udev-rule --name: the link's name under /dev/vx3915
    Command helpFor = Command::Help; // --help after a command: that command's help
};

struct ParsedCommandLine {
    CtlOptions options;
    QString error; // a usage error, for standard error; empty when the line is good
};

// The arguments after the program's name. Pure.
ParsedCommandLine ParseCommandLine(const QStringList &arguments);

// The command's word on the command line ("write"); empty for --help and --version.
QString CommandWord(Command command);
// Every command's word, in the order of Command.
QStringList CommandWords();
// The command a word names, if any.
std::optional<Command> CommandOf(const QString &word);
// journal's actions: export, summary, import.
QStringList JournalActionWords();
