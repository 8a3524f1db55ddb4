/*
 * Keeps one spool file of outcome lines for each database. add appends a line under an exclusive
 * flock and fsyncs it. drain hands every held line to a writer and truncates the file only when
 * that writer succeeds. count reads without the lock. add and drain both go through OpenLocked, so
 * runs on one machine take turns on the file.
 */
#include "journal/OutcomeSpool.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ErrnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Closes and unlocks on every way out.
struct LockedFile {
    // Closing the descriptor on destruction also releases the flock taken through it.
    int fd = -1;
    ~LockedFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool OpenLocked(const QString &path, int flags, LockedFile &file, QString &error)
{
    // O_NOFOLLOW refuses a symbolic link at the path; mode 0600 applies only when O_CREAT makes
    // the file.
    file.fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file.fd < 0) {
        error = QStringLiteral("spool %1 cannot be opened: %2").arg(path, ErrnoText());
        return false;
    }
    struct stat status {};
    if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = QStringLiteral("spool %1 is not a regular file").arg(path);
        return false;
    }
    // Another user's outcomes are not ours to keep, nor anyone's to read.
    if ((status.st_mode & 077) != 0 && ::fchmod(file.fd, 0600) != 0) {
        error = QStringLiteral("spool %1 cannot be made private: %2").arg(path, ErrnoText());
        return false;
    }
    // Blocks until any other holder lets go; an interrupting signal only retries the call.
    while (::flock(file.fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            error = QStringLiteral("spool %1 cannot be locked: %2").arg(path, ErrnoText());
            return false;
        }
    }
    return true;
}

QByteArray ReadAll(int fd)
{
    QByteArray text;
    char buffer[65536];
    off_t at = 0;
    for (;;) {
        // pread from offset 0 reads the whole file whatever the descriptor's position. A read
        // error ends the loop like end of file and returns what was read so far.
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return text;
        text.append(buffer, n);
        at += n;
    }
}

QList<QByteArray> LinesOf(const QByteArray &text)
{
    QList<QByteArray> lines;
    for (const QByteArray &line : text.split('\n')) {
        // Blank lines and surrounding whitespace are dropped, so count and drain agree on what a
        // line is.
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines;
}

} // namespace

QString OutcomeSpool::PathFor(const QString &database)
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is treated like an unset one.
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    // The first 16 hex digits of the connection text's SHA-256 name the file, so each database
    // gets its own spool without its connection text appearing in the path.
    const QByteArray digest = QCryptographicHash::hash(database.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return state + QStringLiteral("/vx3915-ctl/spool-") + QString::fromLatin1(digest) + QStringLiteral(".jsonl");
}

bool OutcomeSpool::add(const QByteArray &line, QString &error) const
{
    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
        error = QStringLiteral("spool folder %1 cannot be made").arg(QFileInfo(path_).absolutePath());
        return false;
    }
    LockedFile file;
    if (!OpenLocked(path_, O_WRONLY | O_APPEND | O_CREAT, file, error))
        return false;
    // A missing newline is added, and the loop retries short writes and EINTR until every byte is
    // out.
    const QByteArray bytes = line.endsWith('\n') ? line : line + '\n';
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(file.fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = QStringLiteral("spool %1 cannot be written: %2").arg(path_, ErrnoText());
            return false;
        }
        at += n;
    }
    if (::fsync(file.fd) != 0) {
        error = QStringLiteral("spool %1 cannot be flushed to the disk: %2").arg(path_, ErrnoText());
        return false;
    }
    return true;
}

bool OutcomeSpool::drain(const std::function<bool(const QList<QByteArray> &)> &write, QString &error) const
{
    // A missing file means nothing is spooled; drain creates no file then.
    if (!QFile::exists(path_))
        return true;
    LockedFile file;
    if (!OpenLocked(path_, O_RDWR, file, error))
        return false;
    const QList<QByteArray> lines = LinesOf(ReadAll(file.fd));
    if (lines.isEmpty())
        return true;
    // When write fails, the lines stay in the file for the next drain.
    if (!write(lines))
        return false;
    // Still under the lock, so an add from another run waits and cannot be lost by this truncate.
    if (::ftruncate(file.fd, 0) != 0 || ::fsync(file.fd) != 0) {
        error = QStringLiteral("spool %1 cannot be emptied: %2").arg(path_, ErrnoText());
        return false;
    }
    return true;
}

int OutcomeSpool::count() const
{
    QFile file(path_);
    // A missing or unreadable file counts as zero lines.
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return int(LinesOf(file.readAll()).size());
}
