/*
 * Writes each line event as one JSON line to standard output or to an appended file, and drops the
 * stream for good after the first failed write. open() must succeed before event() writes
 * anything: until then fd_ stays -1 and events are skipped. event() builds the JSON outside the
 * lock, then under mutex_ hands it to writeLine(), which polls in short slices and writes in
 * pieces. Any reason it returns goes to giveUp(), which sets broken_ and says it once through
 * say_.
 */
#include "ctl/shell/EventStream.h"

#include "line/LineEventJson.h"
#include "serial/Printable.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// A reader that takes nothing for this long is taken as gone: the line must not wait on it.
constexpr int stalledAfterMs = 2000;
// Written in pieces that a pipe with room for one takes without blocking.
constexpr qsizetype pieceBytes = PIPE_BUF;
// Each poll waits at most this long, so the stall clock is looked at even when nothing becomes
// ready.
constexpr int pollSliceMs = 100;

} // namespace

EventStream::EventStream(QString target, Say say)
    : target_(std::move(target))
    , say_(std::move(say))
{
}

EventStream::~EventStream()
{
    // Standard output was never opened here, so it is not closed.
    if (fd_ >= 0 && fd_ != STDOUT_FILENO)
        ::close(fd_);
}

bool EventStream::open()
{
    if (target_ == QLatin1String("-")) {
        fd_ = STDOUT_FILENO;
        return true;
    }
    // Not blocking while opening: a FIFO without a reader would hold the run before it starts.
    fd_ = ::open(QFile::encodeName(target_).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                 0644);
    // A non-blocking open of a FIFO with no reader fails with ENXIO, which gets its own words.
    if (fd_ < 0) {
        const int error = errno;
        error_ = QStringLiteral("--events %1: cannot be opened: %2")
                     .arg(Echoed(target_), error == ENXIO ? QStringLiteral("a FIFO without a reader")
                                                          : QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    // Blocking is turned back on, since writeLine waits through poll with its own limit; if the
    // flags cannot be read, the descriptor stays non-blocking and write's EAGAIN is retried by the
    // loop.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    return true;
}

void EventStream::giveUp(const QString &why)
{
    broken_ = true;
    if (say_)
        say_(QStringLiteral("--events %1: %2; the line goes on without the event stream.")
                 .arg(target_ == QLatin1String("-") ? QStringLiteral("standard output") : Echoed(target_), why));
}

QString EventStream::writeLine(const QByteArray &line)
{
    QElapsedTimer stalled;
    stalled.start();
    qsizetype at = 0;
    // Example: with a PIPE_BUF of 4096, a 10000-byte line goes out as 4096, 4096 and 1808 bytes,
    // each after poll reports room.
    while (at < line.size()) {
        pollfd ready{fd_, POLLOUT, 0};
        const int polled = ::poll(&ready, 1, pollSliceMs);
        // An interrupted poll falls through with no revents and counts as a wait toward the stall
        // limit.
        if (polled < 0 && errno != EINTR)
            return QString::fromLocal8Bit(std::strerror(errno));
        // Error or hang-up is checked before the stall, so a vanished reader ends the write at
        // once.
        if ((ready.revents & (POLLERR | POLLHUP)) != 0)
            return QStringLiteral("its reader went away");
        if (polled <= 0 || (ready.revents & POLLOUT) == 0) {
            // The clock restarts after every piece written, so the limit is two seconds without
            // progress, not for the whole line.
            if (stalled.elapsed() >= stalledAfterMs)
                return QStringLiteral("its reader takes nothing");
            continue;
        }
        const ssize_t n = ::write(fd_, line.constData() + at, size_t(qMin(pieceBytes, line.size() - at)));
        if (n > 0) {
            at += n;
            stalled.restart();
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            return errno == EPIPE ? QStringLiteral("its reader went away") : QString::fromLocal8Bit(std::strerror(errno));
        }
    }
    return {};
}

void EventStream::event(const LineEvent &event)
{
    const QByteArray line = LineEventJson(event);
    // The lock spans the whole write, so lines of several threads never interleave and broken_ is
    // read and set under it.
    const std::lock_guard<std::mutex> guard(mutex_);
    if (broken_ || fd_ < 0)
        return;
    if (const QString failed = writeLine(line); !failed.isEmpty())
        giveUp(failed);
}
