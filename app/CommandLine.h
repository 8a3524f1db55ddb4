#pragma once

#include <QStringList>

// The utility's command line: --help, --version and Qt's own options, nothing else.

// What AnswerCommandLine returns when the program should go on and open its window.
constexpr int KeepRunning = -1;

// The arguments without Qt's own window-system and style options (and their values), as
// QApplication would take them out. Pure: opens nothing.
QStringList WithoutQtOptions(const QStringList &arguments);

// Whether the command line must be answered before the window system is opened: help, the
// version, or anything that is neither ours nor Qt's. Without a display, opening it first
// would abort the program before the operator is told what was wrong.
bool AnswersBeforeWindow(int argc, const char *const *argv);

// Names the application and reads the arguments (Qt's own options already taken out): prints
// help or the version to standard output and returns 0, prints an error and the usage to
// standard error and returns 1 for anything unknown (also beside --help), or returns
// KeepRunning when there is nothing to answer. Needs a QCoreApplication.
int AnswerCommandLine(const QStringList &arguments);
