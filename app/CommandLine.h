#pragma once

#include <QStringList>

// The utility's command line: --help, --version and Qt's own options, nothing else.

// What AnswerCommandLine returns when the program should go on and open its window.
constexpr int KeepRunning = -1;

// Whether argv asks for help or the version, so that no window system is needed.
bool AsksForHelpOrVersion(int argc, const char *const *argv);

// Names the application and reads the arguments (Qt's own options already taken out): prints
// help or the version to standard output and returns 0, prints an error and the usage to
// standard error and returns 1 for anything else, or returns KeepRunning when there is nothing
// to answer. Needs a QCoreApplication.
int AnswerCommandLine(const QStringList &arguments);
