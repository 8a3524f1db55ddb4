#pragma once

#include <QByteArray>

// Writes the result to standard output, whole. False when it could not (a closed pipe: SIGPIPE
// is ignored), with the reason on standard error.
bool PrintResult(const QByteArray &bytes);

// Hands every byte to fd (standard output or error), going on after a signal that stopped it
// unless that signal was a stop request: a write held by a full pipe or a stopped terminal
// then ends, and false says that not all went out.
bool WriteWhole(int fd, const QByteArray &bytes);

// Standard error has one writer: every message, bar and live view goes through here, whole,
// so that lines of several threads never mix.
void WriteStandardError(const QByteArray &bytes);
