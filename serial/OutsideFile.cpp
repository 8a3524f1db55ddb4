#include "serial/OutsideFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes are read in steps of this, so that a small file costs little whatever the bound.
constexpr qsizetype ReadStep = qsizetype{64} * 1024;
// A stream that keeps the reader waiting is asked this often whether to stop: a signal that
// came just before the wait began interrupts nothing.
constexpr int StopCheckMs = 50;

// Closes a descriptor it opened on every way out.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

OutsideFile Failed(int error)
{
    const bool missing = error == ENOENT || error == ENOTDIR;
    return {missing ? OutsideFile::State::Missing : OutsideFile::State::Unreadable, {},
            QString::fromLocal8Bit(std::strerror(error))};
}

// Waits until fd can be read (bytes, its end or an error, which the read then tells), also
// when it was left non-blocking. False when a stop was asked for first.
bool AwaitInput(int fd, const std::function<bool()> &stopRequested)
{
    for (;;) {
        if (stopRequested && stopRequested())
            return false;
        pollfd wanted{fd, POLLIN, 0};
        const int ready = ::poll(&wanted, 1, stopRequested ? StopCheckMs : -1);
        if (ready > 0 || (ready < 0 && errno != EINTR))
            return true;
    }
}

// Reads fd to its end, but never more than atMost + 1 bytes.
OutsideFile ReadToBound(int fd, const OutsideFileRules &rules)
{
    QByteArray bytes;
    while (bytes.size() <= rules.atMost) {
        if (!AwaitInput(fd, rules.stopRequested))
            return {OutsideFile::State::Stopped, {}, {}};
        const qsizetype had = bytes.size();
        bytes.resize(had + std::min(ReadStep, rules.atMost + 1 - had));
        const ssize_t n = ::read(fd, bytes.data() + had, size_t(bytes.size() - had));
        const int error = errno;
        bytes.resize(had + std::max<qsizetype>(n, 0));
        if (n < 0 && (error == EINTR || error == EAGAIN))
            continue;
        if (n < 0)
            return Failed(error);
        if (n == 0)
            break;
    }
    if (bytes.size() > rules.atMost)
        return {OutsideFile::State::TooLarge, {}, {}};
    return {OutsideFile::State::Read, bytes, {}};
}

} // namespace

OutsideFile ReadOutsideFile(const QString &path, const OutsideFileRules &rules)
{
    if (rules.dashIsStandardInput && path == QLatin1String("-"))
        return ReadToBound(STDIN_FILENO, rules);
    const QByteArray name = path.toLocal8Bit();
    struct stat node {};
    // Not even opened: a FIFO blocks an open, a device node may act on one.
    if ((rules.followLinks ? ::stat(name.constData(), &node) : ::lstat(name.constData(), &node)) != 0)
        return Failed(errno);
    if (!S_ISREG(node.st_mode))
        return {OutsideFile::State::NotRegular, {}, {}};
    // Non-blocking, should the name have become a FIFO since the look.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (rules.followLinks ? 0 : O_NOFOLLOW);
    const Descriptor file{::open(name.constData(), flags)};
    if (file.fd < 0 && errno == ELOOP && !rules.followLinks)
        return {OutsideFile::State::NotRegular, {}, {}};
    if (file.fd < 0)
        return Failed(errno);
    // The name may have been swapped between the look and the open.
    if (::fstat(file.fd, &node) != 0 || !S_ISREG(node.st_mode))
        return {OutsideFile::State::NotRegular, {}, {}};
    ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
    return ReadToBound(file.fd, rules);
}
