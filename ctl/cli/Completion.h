#pragma once

#include <QString>
#include <QStringList>

// The hidden command that the shell completion scripts run: "vx3915-ctl __complete N WORD...",
// N the index among the WORDs (those after the program's name) of the word being completed.
inline const QString CompleteCommandWord = QStringLiteral("__complete");

// The candidates for words[current] that start with it, from the command list, the option table
// and the settings table; `ports` for --port. A candidate ending in "=" wants its value next.
// Nothing: the shell completes file names. Pure.
QStringList CompletionCandidates(const QStringList &words, qsizetype current, const QStringList &ports);
