#include "ctl/provision/Journal.h"

#include "ctl/core/ExitStatus.h"
#include "ctl/core/LockHolder.h"
#include "ctl/core/Printable.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace {

// Another process's lock is tried again this often, so that a signal ends the wait.
constexpr int lockRetryMs = 50;
// After this long the operator is told who is holding the journal.
constexpr int lockWaitToldAfterMs = 1000;
// The first line tells a journal from another file; a longer one is cut here.
constexpr qsizetype headBytesAtMost = 65536;
// A journal is read on in pieces of about this size.
constexpr qsizetype readPieceBytes = 1 << 20;
// A journal replaced over and over while this process looks is given up.
constexpr int reopensAtMost = 10;

bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The first line of the file (or as much of it as there is).
QByteArray HeadOf(int fd)
{
    QByteArray head;
    char buffer[4096];
    off_t at = 0;
    while (head.size() < headBytesAtMost && !head.contains('\n')) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        head.append(buffer, n);
        at += n;
    }
    const qsizetype end = head.indexOf('\n');
    return end < 0 ? head : head.left(end);
}

QString CommandNameOf(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return Printable(QString::fromLocal8Bit(comm.readAll().trimmed()));
}

} // namespace

Journal::Journal(QString path, StopRequests stop, Notice notice)
    : path_(std::move(path))
    , stop_(std::move(stop))
    , notice_(std::move(notice))
{
}

Journal::~Journal()
{
    if (fd_ >= 0)
        ::close(fd_);
}

QString Journal::errorText() const
{
    const std::lock_guard<std::mutex> guard(mutex_);
    return error_;
}

bool Journal::interrupted() const
{
    const std::lock_guard<std::mutex> guard(mutex_);
    return interrupted_;
}

int Journal::unrecordedCount() const
{
    const std::lock_guard<std::mutex> guard(mutex_);
    return unrecorded_;
}

bool Journal::fail(const QString &what)
{
    return refuse(QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno))));
}

bool Journal::refuse(const QString &what)
{
    error_ = QStringLiteral("journal %1: %2").arg(Printable(path_), what);
    return false;
}

int Journal::stopCount() const
{
    return stop_.count ? stop_.count() : 0;
}

int Journal::openPath()
{
    // Never through a link: a link to another file (or a dangling one) would have the journal
    // appended to that file, or create it.
    const int fd = ::open(QFile::encodeName(path_).constData(),
                          O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && errno == ELOOP) {
        refuse(QStringLiteral("is a symbolic link; give the journal's own path"));
        return -1;
    }
    if (fd < 0) {
        fail(QStringLiteral("cannot be opened"));
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        fail(QStringLiteral("cannot be read"));
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        refuse(QStringLiteral("is not a regular file"));
        ::close(fd);
        return -1;
    }
    const QStringList problems = ReadJournal(HeadOf(fd)).problems;
    if (!problems.isEmpty()) {
        refuse(problems.join(QStringLiteral("; ")) + QStringLiteral("; nothing is written to it"));
        ::close(fd);
        return -1;
    }
    return fd;
}

bool Journal::open()
{
    const std::lock_guard<std::mutex> guard(mutex_);
    fd_ = openPath();
    return fd_ >= 0;
}

int Journal::openFailureStatus() const
{
    return ExitRefused;
}

QString Journal::missingText()
{
    const int unrecorded = unrecordedCount();
    return unrecorded == 0 ? QString()
                           : QStringLiteral(": %1 outcome%2 not recorded in it, see stderr").arg(unrecorded).arg(unrecorded == 1 ? "" : "s");
}

QList<JournalEntry> Journal::unfinishedUnits(const JournalContents &contents) const
{
    return ReservedWithoutOutcome(contents);
}

QString Journal::waitingText() const
{
    struct stat status {};
    std::optional<qint64> holder;
    QFile locks(QStringLiteral("/proc/locks"));
    if (::fstat(fd_, &status) == 0 && locks.open(QIODevice::ReadOnly))
        holder = LockHolderOf(locks.readAll(), {major(status.st_dev), minor(status.st_dev), quint64(status.st_ino)});
    QString who = QStringLiteral("another process");
    if (holder) {
        const QString name = CommandNameOf(*holder);
        who += name.isEmpty() ? QStringLiteral(" (pid %1)").arg(*holder) : QStringLiteral(" (pid %1, %2)").arg(*holder).arg(name);
    }
    return QStringLiteral("journal %1: waiting for %2, which holds the journal's lock.").arg(Printable(path_), who);
}

bool Journal::waitForLock(int stopsBefore)
{
    QElapsedTimer waited;
    waited.start();
    bool told = false;
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return fail(QStringLiteral("cannot be locked"));
        if (stopCount() > stopsBefore) {
            interrupted_ = true;
            return refuse(QStringLiteral("the wait for its lock was ended: %1").arg(stop_.text ? stop_.text() : QString()));
        }
        if (!told && waited.elapsed() >= lockWaitToldAfterMs) {
            told = true;
            if (notice_)
                notice_(waitingText());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(lockRetryMs));
    }
}

bool Journal::lock(int stopsBefore)
{
    interrupted_ = false;
    if (fd_ < 0) {
        errno = EBADF;
        return fail(QStringLiteral("is not open"));
    }
    for (int reopened = 0;; ++reopened) {
        if (!waitForLock(stopsBefore))
            return false;
        struct stat held {};
        struct stat named {};
        if (::fstat(fd_, &held) != 0) {
            ::flock(fd_, LOCK_UN);
            return fail(QStringLiteral("cannot be read"));
        }
        if (::lstat(QFile::encodeName(path_).constData(), &named) != 0) {
            // A new empty journal in its place would hand every value out again.
            ::flock(fd_, LOCK_UN);
            return fail(QStringLiteral("was removed or renamed while the run went on"));
        }
        if (SameFile(held, named))
            return true;
        ::flock(fd_, LOCK_UN);
        if (reopened == reopensAtMost) {
            errno = ESTALE;
            return fail(QStringLiteral("is replaced again and again"));
        }
        const int fd = openPath();
        if (fd < 0)
            return false;
        ::close(fd_);
        fd_ = fd;
        read_ = CompactJournal();
        readTo_ = 0;
        if (notice_) {
            notice_(QStringLiteral("journal %1 was replaced by another file while the run went on (an editor's save?): "
                                   "it is read again and the run goes on in it.")
                        .arg(Printable(path_)));
        }
    }
}

bool Journal::readLocked()
{
    struct stat status {};
    if (::fstat(fd_, &status) != 0)
        return fail(QStringLiteral("cannot be read"));
    if (status.st_size < readTo_) {
        // Cut short in place: what was read no longer stands.
        read_ = CompactJournal();
        readTo_ = 0;
    }
    // A piece at a time, so that a long journal never stands in memory whole.
    QByteArray text;
    char buffer[65536];
    off_t at = readTo_;
    for (;;) {
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(QStringLiteral("cannot be read"));
        if (n == 0)
            break;
        text.append(buffer, n);
        at += n;
        if (text.size() >= readPieceBytes) {
            const qsizetype whole = text.lastIndexOf('\n') + 1;
            ReadMoreJournal(read_, text.left(whole));
            readTo_ += off_t(whole);
            text.remove(0, whole);
        }
    }
    // A line still being written (or torn) is read once it ends.
    const qsizetype whole = text.lastIndexOf('\n') + 1;
    ReadMoreJournal(read_, text.left(whole));
    readTo_ += off_t(whole);
    tail_ = text.mid(whole);
    read_.endsMidLine = !tail_.isEmpty();
    return true;
}

JournalContents Journal::withTail() const
{
    // Rare (a torn journal), so a copy does.
    JournalContents contents = read_;
    ReadMoreJournal(contents, tail_ + '\n');
    return contents;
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
    if (!lock(0))
        return false;
    bool written = readLocked();
    if (written) {
        const JournalContents torn = tail_.isEmpty() ? JournalContents() : withTail();
        const JournalContents &contents = tail_.isEmpty() ? read_ : torn;
        if (!contents.problems.isEmpty()) {
            written = refuse(contents.problems.join(QStringLiteral("; ")) + QStringLiteral("; nothing is written to it"));
        } else {
            const QByteArray line = decide(contents);
            written = line.isEmpty() || appendLocked(line, contents.endsMidLine);
        }
    }
    ::flock(fd_, LOCK_UN);
    return written;
}

bool Journal::append(const QByteArray &line)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    if (!lock(stopCount())) {
        ++unrecorded_;
        return false;
    }
    // Only the last byte tells whether a torn line must be closed first.
    char last = '\n';
    struct stat status {};
    bool written = true;
    if (::fstat(fd_, &status) == 0 && status.st_size > 0 && ::pread(fd_, &last, 1, status.st_size - 1) != 1)
        written = fail(QStringLiteral("cannot be read"));
    written = written && appendLocked(line, last != '\n');
    ::flock(fd_, LOCK_UN);
    if (!written)
        ++unrecorded_;
    return written;
}

bool Journal::read(JournalContents &into)
{
    // An update that decides to write nothing.
    return update([&into](const JournalContents &contents) {
        into = contents;
        return QByteArray();
    });
}
