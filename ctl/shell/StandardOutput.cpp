#include "ctl/shell/StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool PrintResult(const QByteArray &bytes)
{
    errno = 0;
    const size_t written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    if (std::fflush(stdout) == 0 && written == size_t(bytes.size()))
        return true;
    const int error = errno;
    std::fprintf(stderr, "Cannot write to standard output: %s.\n", error != 0 ? std::strerror(error) : "write failed");
    std::fflush(stderr);
    return false;
}
