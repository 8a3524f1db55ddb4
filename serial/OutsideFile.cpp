#include "serial/OutsideFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

OutsideFile ReadOutsideFile(const QString &path, qsizetype atMost)
{
    const QByteArray name = path.toLocal8Bit();
    struct stat node {};
    if (::lstat(name.constData(), &node) != 0)
        return {errno == ENOENT || errno == ENOTDIR ? OutsideFile::State::Missing : OutsideFile::State::Unreadable, {}};
    // Not even opened: a FIFO blocks an open, a device node may act on one, a link may lead
    // to either.
    if (!S_ISREG(node.st_mode))
        return {OutsideFile::State::NotRegular, {}};
    const Descriptor file{::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0)
        return {errno == ELOOP ? OutsideFile::State::NotRegular : OutsideFile::State::Unreadable, {}};
    // The name may have been swapped between the look and the open.
    if (::fstat(file.fd, &node) != 0 || !S_ISREG(node.st_mode))
        return {OutsideFile::State::NotRegular, {}};
    QByteArray bytes(atMost + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(file.fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {OutsideFile::State::Unreadable, {}};
        if (n == 0)
            break;
        got += n;
    }
    if (got > atMost)
        return {OutsideFile::State::TooLarge, {}};
    bytes.truncate(got);
    return {OutsideFile::State::Read, bytes};
}
