/*
 * Keeps the journal as a text file appended to under flock: mutex_ keeps this process's threads
 * one at a time and flock keeps processes apart. Every locked call first checks that the open
 * descriptor is still the file at the path and reopens it if it was replaced. update reads only
 * the bytes past readTo_, passes the contents to decide and appends its line; append only appends;
 * readWhole takes a shared lock and hashes the file as it reads. Each append is made durable with
 * fsync before the lock is released.
 */
#include "journal/FileJournal.h"

#include "converter/ExitStatus.h"
#include "journal/LockHolder.h"
#include "serial/Printable.h"

#include <QCryptographicHash>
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

// Two stats name one file when device and inode agree, whatever the path.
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
    // Linux's /proc gives a process's command name; an empty text means the process is gone or
    // unreadable.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return Printable(QString::fromLocal8Bit(comm.readAll().trimmed()));
}

} // namespace

FileJournal::FileJournal(QString path, StopRequests stop, Notice notice, JournalAccess access)
    : JournalState(std::move(stop), std::move(notice))
    , path_(std::move(path))
    , access_(access)
{
}

FileJournal::~FileJournal()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// Uses errno as it stands, so it must run before anything that can change errno; callers that fail
// without a system call set errno first.
bool FileJournal::failErrno(const QString &what)
{
    return fail(QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno))));
}

int FileJournal::openPath()
{
    // Reading opens with O_NONBLOCK so a fifo does not block the open; writing uses O_APPEND so
    // every write lands at the end even while another process writes too.
    const bool reading = access_ == JournalAccess::Read;
    // Never written through a link: a link to another file (or a dangling one) would have the
    // journal appended to that file, or create it. Only read, a journal may be a link. A fifo
    // must not hold the open.
    const int fd = reading ? ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)
                           : ::open(QFile::encodeName(path_).constData(),
                                    O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && reading) {
        fail(QStringLiteral("cannot be read: %1").arg(errno == ENOENT ? QStringLiteral("no such file")
                                                                      : QStringLiteral("not a readable regular file")));
        return -1;
    }
    // ELOOP is what O_NOFOLLOW gives when the last part of the path is a symbolic link.
    if (fd < 0 && errno == ELOOP) {
        fail(QStringLiteral("is a symbolic link; give the journal's own path"));
        return -1;
    }
    if (fd < 0) {
        failErrno(QStringLiteral("cannot be opened"));
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        failErrno(QStringLiteral("cannot be read"));
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        fail(reading ? QStringLiteral("cannot be read: not a readable regular file") : QStringLiteral("is not a regular file"));
        ::close(fd);
        return -1;
    }
    // The first line is checked before anything is written, so a file that is not a journal is
    // left untouched; every failure closes the new descriptor and returns -1.
    const QStringList problems = ReadJournal(HeadOf(fd)).problems;
    if (!problems.isEmpty()) {
        fail(problems.join(QStringLiteral("; ")) + (reading ? QString() : QStringLiteral("; nothing is written to it")));
        ::close(fd);
        return -1;
    }
    return fd;
}

bool FileJournal::open()
{
    const std::lock_guard<std::mutex> guard(mutex_);
    fd_ = openPath();
    return fd_ >= 0;
}

int FileJournal::openFailureStatus() const
{
    return ExitRefused;
}

QString FileJournal::missingText()
{
    const int unrecorded = unrecordedCount();
    return unrecorded == 0 ? QString() : QStringLiteral(": ") + UnrecordedText(unrecorded);
}

QList<JournalEntry> FileJournal::unfinishedUnits(const JournalContents &contents) const
{
    return ReservedWithoutOutcome(contents);
}

// Finds the lock's holder in /proc/locks by device major, minor and inode, giving for example
// "another process (pid 4242, cat)"; without a match only "another process" is said.
QString FileJournal::waitingText() const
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

// Polls a non-blocking flock every 50 ms so a stop request ends the wait; after one second of
// waiting the holder is named once.
bool FileJournal::waitForLock(int stopsBefore, int operation)
{
    QElapsedTimer waited;
    waited.start();
    bool told = false;
    for (;;) {
        if (::flock(fd_, operation | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return failErrno(QStringLiteral("cannot be locked"));
        if (stopCount() > stopsBefore)
            return waitEnded(QStringLiteral("its lock"));
        if (!told && waited.elapsed() >= lockWaitToldAfterMs) {
            told = true;
            tell(JournalNotice::Kind::Note, waitingText());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(lockRetryMs));
    }
}

// After each lock, the held descriptor is compared with what the path names now; reading follows a
// link with stat, writing looks at the path itself with lstat. A mismatch unlocks, reopens and
// starts over, up to ten reopens, after which the eleventh mismatch fails with ESTALE.
bool FileJournal::lock(int stopsBefore, int operation)
{
    interrupted_ = false;
    if (fd_ < 0) {
        errno = EBADF;
        return failErrno(QStringLiteral("is not open"));
    }
    for (int reopened = 0;; ++reopened) {
        if (!waitForLock(stopsBefore, operation))
            return false;
        struct stat held {};
        struct stat named {};
        if (::fstat(fd_, &held) != 0) {
            ::flock(fd_, LOCK_UN);
            return failErrno(QStringLiteral("cannot be read"));
        }
        const QByteArray name = QFile::encodeName(path_);
        const int found = access_ == JournalAccess::Read ? ::stat(name.constData(), &named) : ::lstat(name.constData(), &named);
        if (found != 0) {
            // A new empty journal in its place would hand every value out again.
            ::flock(fd_, LOCK_UN);
            return failErrno(QStringLiteral("was removed or renamed while the run went on"));
        }
        if (SameFile(held, named))
            return true;
        ::flock(fd_, LOCK_UN);
        if (reopened == reopensAtMost) {
            errno = ESTALE;
            return failErrno(QStringLiteral("is replaced again and again"));
        }
        const int fd = openPath();
        // On failure fd_ keeps the old descriptor, unlocked.
        if (fd < 0)
            return false;
        ::close(fd_);
        fd_ = fd;
        // The replacing file is read from its start.
        read_ = CompactJournal();
        readTo_ = 0;
        tell(JournalNotice::Kind::Note, QStringLiteral("journal %1 was replaced by another file while the run went on (an editor's save?): "
                                                       "it is read again and the run goes on in it.")
                                            .arg(Printable(path_)));
    }
}

// Hands take only text ending in a line break, once at least 1 MiB has piled up and again at the
// end: 1.5 MiB read with its last break at 1.2 MiB passes 1.2 MiB and keeps 0.3 MiB. What follows
// the last break is returned in tail.
bool FileJournal::readPieces(off_t from, const std::function<void(const QByteArray &)> &take, QByteArray &tail)
{
    // A piece at a time, so that a long journal never stands in memory whole.
    QByteArray text;
    char buffer[65536];
    off_t at = from;
    const auto takeWholeLines = [&text, &take] {
        const qsizetype whole = text.lastIndexOf('\n') + 1;
        if (whole > 0)
            take(text.left(whole));
        text.remove(0, whole);
    };
    for (;;) {
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failErrno(QStringLiteral("cannot be read"));
        if (n == 0)
            break;
        text.append(buffer, n);
        at += n;
        if (text.size() >= readPieceBytes)
            takeWholeLines();
    }
    takeWholeLines();
    tail = text;
    return true;
}

// Expects the lock held; readTo_ moves only past whole lines, so an unfinished last line is read
// again next time.
bool FileJournal::readLocked()
{
    struct stat status {};
    if (::fstat(fd_, &status) != 0)
        return failErrno(QStringLiteral("cannot be read"));
    // A file shorter than what was already read was rewritten in place, so reading starts over.
    if (status.st_size < readTo_) {
        // Cut short in place: what was read no longer stands.
        read_ = CompactJournal();
        readTo_ = 0;
    }
    // A line still being written (or torn) is read once it ends.
    const bool done = readPieces(readTo_, [this](const QByteArray &lines) {
        ReadMoreJournal(read_, lines);
        readTo_ += off_t(lines.size());
    }, tail_);
    read_.endsMidLine = !tail_.isEmpty();
    return done;
}

// Parses the unfinished line as if it ended, on a copy, so read_ still matches readTo_.
JournalContents FileJournal::withTail() const
{
    // Rare (a torn journal), so a copy does.
    JournalContents contents = read_;
    ReadMoreJournal(contents, tail_ + '\n');
    return contents;
}

bool FileJournal::appendLocked(const QByteArray &line, bool endsMidLine)
{
    if (access_ == JournalAccess::Read)
        return fail(QStringLiteral("is only read by this command; nothing is written to it"));
    // A torn last line stays as it is, on a line of its own.
    const QByteArray bytes = endsMidLine ? QByteArray("\n") + line : line;
    qsizetype at = 0;
    while (at < bytes.size()) {
        // Partial writes continue from where they stopped; an interrupted one is tried again.
        const ssize_t n = ::write(fd_, bytes.constData() + at, size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return failErrno(QStringLiteral("cannot be written"));
        at += n;
    }
    if (::fsync(fd_) != 0)
        return failErrno(QStringLiteral("cannot be flushed to the disk"));
    return true;
}

// A failed read, a journal with problems or a failed write all leave the file as it was; an empty
// line from decide writes nothing and counts as success.
bool FileJournal::update(const std::function<QByteArray(const JournalContents &)> &decide)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    // stopsBefore 0 lets any stop request received so far end the wait for the lock.
    if (!lock(0, LOCK_EX))
        return false;
    bool written = readLocked();
    if (written) {
        const JournalContents torn = tail_.isEmpty() ? JournalContents() : withTail();
        const JournalContents &contents = tail_.isEmpty() ? read_ : torn;
        if (!contents.problems.isEmpty()) {
            written = fail(contents.problems.join(QStringLiteral("; ")) + QStringLiteral("; nothing is written to it"));
        } else {
            const QByteArray line = decide(contents);
            written = line.isEmpty() || appendLocked(line, contents.endsMidLine);
        }
    }
    ::flock(fd_, LOCK_UN);
    return written;
}

bool FileJournal::append(const QByteArray &line)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    // Only stops after this call began end the wait, so an outcome is still written after an
    // earlier stop request; any failure counts it unrecorded.
    if (!lock(stopCount(), LOCK_EX)) {
        ++unrecorded_;
        return false;
    }
    // Only the last byte tells whether a torn line must be closed first.
    char last = '\n';
    struct stat status {};
    bool written = true;
    // Reading just the last byte avoids reading the journal; an empty file counts as ending in a
    // line break.
    if (::fstat(fd_, &status) == 0 && status.st_size > 0 && ::pread(fd_, &last, 1, status.st_size - 1) != 1)
        written = failErrno(QStringLiteral("cannot be read"));
    written = written && appendLocked(line, last != '\n');
    ::flock(fd_, LOCK_UN);
    if (!written)
        ++unrecorded_;
    return written;
}

// The shared lock lets readers run together while keeping writers out; the digest covers every
// byte read, the unfinished tail included.
bool FileJournal::readWhole(JournalContents &into, QByteArray &digest)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    if (!lock(0, LOCK_SH))
        return false;
    JournalContents whole;
    // From the pieces as they go by: the text is never held whole.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray tail;
    const bool done = readPieces(0, [&whole, &hash](const QByteArray &lines) {
        hash.addData(lines);
        ReadMoreJournal(whole, lines);
    }, tail);
    ::flock(fd_, LOCK_UN);
    if (!done)
        return false;
    hash.addData(tail);
    whole.endsMidLine = !tail.isEmpty();
    // An unfinished last line is parsed as if it ended, and endsMidLine records that it did not.
    if (whole.endsMidLine)
        ReadMoreJournal(whole, tail + '\n');
    into = std::move(whole);
    digest = hash.result().toHex();
    return true;
}

int FileJournal::readFailureStatus() const
{
    return ExitRefused;
}

// A file journal takes no import: the call always refuses.
JournalStore::ImportResult FileJournal::import(const QList<QByteArray> &, const QByteArray &, const QString &, qint64)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    fail(QStringLiteral("is a file: only a database takes a journal's import"));
    return ImportResult::Refused;
}
