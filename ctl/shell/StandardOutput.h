#pragma once

#include <QByteArray>

// Writes the result to standard output, whole, and flushes it. False when it could not (a
// closed pipe: SIGPIPE is ignored), with the reason on standard error.
bool PrintResult(const QByteArray &bytes);
