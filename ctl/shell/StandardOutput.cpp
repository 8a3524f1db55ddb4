/*
 * Writes byte blocks whole, retrying short and interrupted writes unless the interrupt count grew;
 * standard error has one mutex for all its writers.
 */
#include "ctl/shell/StandardOutput.h"

#include "ctl/shell/Interruption.h"

#include <cerrno>
#include <mutex>
#include <cstring>
#include <unistd.h>

bool WriteWhole(int fd, const QByteArray &bytes)
{
    // Only a signal arriving during this call ends it: the count taken here is compared on each
    // EINTR.
    const int stopsBefore = InterruptCount();
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (n > 0)
            at += n;
        else if (n == 0 || errno != EINTR || InterruptCount() != stopsBefore)
            return false;
    }
    return true;
}

bool PrintResult(const QByteArray &bytes)
{
    // Zeroed so that a write returning 0, which sets no errno, reads as "write failed".
    errno = 0;
    if (WriteWhole(STDOUT_FILENO, bytes))
        return true;
    const int error = errno;
    WriteWhole(STDERR_FILENO, QByteArrayLiteral("Cannot write to standard output: ")
                                  + (error != 0 ? std::strerror(error) : "write failed") + ".\n");
    return false;
}

void WriteStandardError(const QByteArray &bytes)
{
    static std::mutex writing;
    const std::lock_guard<std::mutex> guard(writing);
    WriteWhole(STDERR_FILENO, bytes);
}
