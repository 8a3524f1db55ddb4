#include "ctl/provision/Journal.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Holds flock() for one scope.
class FileLock
{
public:
    explicit FileLock(int fd)
        : fd_(fd)
    {
        int result = 0;
        do {
            result = ::flock(fd_, LOCK_EX);
        } while (result != 0 && errno == EINTR);
        locked_ = result == 0;
    }
    ~FileLock()
    {
        if (locked_)
            ::flock(fd_, LOCK_UN);
    }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    bool locked() const { return locked_; }

private:
    int fd_;
    bool locked_ = false;
};

} // namespace

Journal::Journal(QString path)
    : path_(std::move(path))
{
}

Journal::~Journal()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool Journal::fail(const QString &what)
{
    error_ = QStringLiteral("journal %1: %2: %3").arg(path_, what, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

bool Journal::open()
{
    fd_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0)
        return fail(QStringLiteral("cannot be opened"));
    struct stat status {};
    if (::fstat(fd_, &status) != 0)
        return fail(QStringLiteral("cannot be read"));
    if (!S_ISREG(status.st_mode)) {
        errno = EINVAL;
        return fail(QStringLiteral("is not a regular file"));
    }
    return true;
}

bool Journal::readLocked(QByteArray &text)
{
    text.clear();
    char buffer[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(QStringLiteral("cannot be read"));
        if (n == 0)
            return true;
        text.append(buffer, n);
        at += n;
    }
}

bool Journal::appendLocked(const QByteArray &line, bool endsMidLine)
{
    // A torn last line stays as it is, on a line of its own.
    const QByteArray bytes = endsMidLine ? QByteArray("\n") + line : line;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.constData() + at, size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(QStringLiteral("cannot be written"));
        at += n;
    }
    if (::fsync(fd_) != 0)
        return fail(QStringLiteral("cannot be flushed to the disk"));
    return true;
}

bool Journal::update(const std::function<QByteArray(const JournalContents &)> &decide)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    const FileLock lock(fd_);
    if (!lock.locked())
        return fail(QStringLiteral("cannot be locked"));
    QByteArray text;
    if (!readLocked(text))
        return false;
    const JournalContents contents = ReadJournal(text);
    const QByteArray line = decide(contents);
    return line.isEmpty() || appendLocked(line, contents.endsMidLine);
}

bool Journal::append(const QByteArray &line)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    const FileLock lock(fd_);
    if (!lock.locked())
        return fail(QStringLiteral("cannot be locked"));
    // Only the last byte tells whether a torn line must be closed first.
    char last = '\n';
    struct stat status {};
    if (::fstat(fd_, &status) == 0 && status.st_size > 0 && ::pread(fd_, &last, 1, status.st_size - 1) != 1)
        return fail(QStringLiteral("cannot be read"));
    return appendLocked(line, last != '\n');
}

bool Journal::read(JournalContents &into)
{
    // An update that decides to write nothing.
    return update([&into](const JournalContents &contents) {
        into = contents;
        return QByteArray();
    });
}
