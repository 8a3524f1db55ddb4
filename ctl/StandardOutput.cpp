#include "ctl/StandardOutput.h"

#include <cstdio>

// Flushes at once, so the result reaches standard output before the command goes on.
void PrintResult(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}
