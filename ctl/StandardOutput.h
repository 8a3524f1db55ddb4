#pragma once

#include <QByteArray>

// Writes the result to standard output, whole, and flushes it.
void PrintResult(const QByteArray &bytes);
