#include "serial/OutsideFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes are read in steps of this, so that a small file costs little whatever the bound.
constexpr qsizetype ReadStep = qsizetype{64} * 1024;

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

// Reads fd to its end, but never more than atMost + 1 bytes.
OutsideFile ReadToBound(int fd, qsizetype atMost)
{
    QByteArray bytes;
    while (bytes.size() <= atMost) {
        const qsizetype had = bytes.size();
        bytes.resize(had + std::min(ReadStep, atMost + 1 - had));
        const ssize_t n = ::read(fd, bytes.data() + had, size_t(bytes.size() - had));
        const int error = errno;
        bytes.resize(had + std::max<qsizetype>(n, 0));
        if (n < 0 && error == EINTR)
            continue;
        if (n < 0)
            return Failed(error);
        if (n == 0)
            break;
    }
    if (bytes.size() > atMost)
        return {OutsideFile::State::TooLarge, {}, {}};
    return {OutsideFile::State::Read, bytes, {}};
}

} // namespace

OutsideFile ReadOutsideFile(const QString &path, const OutsideFileRules &rules)
{
    if (rules.dashIsStandardInput && path == QLatin1String("-"))
        return ReadToBound(STDIN_FILENO, rules.atMost);
    const QByteArray name = path.toLocal8Bit();
    struct stat node {};
    if (!rules.readStreams) {
        // Not even opened: a FIFO blocks an open, a device node may act on one.
        if ((rules.followLinks ? ::stat(name.constData(), &node) : ::lstat(name.constData(), &node)) != 0)
            return Failed(errno);
        if (!S_ISREG(node.st_mode))
            return {OutsideFile::State::NotRegular, {}, {}};
    }
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (rules.followLinks ? 0 : O_NOFOLLOW)
                      | (rules.readStreams ? 0 : O_NONBLOCK);
    const Descriptor file{::open(name.constData(), flags)};
    if (file.fd < 0 && errno == ELOOP && !rules.followLinks)
        return {OutsideFile::State::NotRegular, {}, {}};
    if (file.fd < 0)
        return Failed(errno);
    // The name may have been swapped between the look and the open.
    if (!rules.readStreams && (::fstat(file.fd, &node) != 0 || !S_ISREG(node.st_mode)))
        return {OutsideFile::State::NotRegular, {}, {}};
    return ReadToBound(file.fd, rules.atMost);
}
