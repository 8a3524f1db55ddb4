/*
 * Paces bytes towards the host's pty. send queues them, and a timer firing every paceMs writes as
 * many bytes as the line rate allows since the current run began. A pace of 0 writes everything at
 * once.
 */
#include "PacedLine.h"

#include <unistd.h>

qint64 BytesCarried(qint64 elapsedMs, unsigned bitsPerSecond, int bitsPerByte)
{
    if (elapsedMs <= 0 || bitsPerByte <= 0)
        return 0;
    // For example, 16 ms at 9600 bit/s with 10 bits a byte gives 16*9600/10000 = 15 bytes. The
    // division truncates, and the remainder is caught up on a later tick because time counts from
    // the start of the run.
    return elapsedMs * qint64(bitsPerSecond) / (qint64(bitsPerByte) * 1000);
}

PacedLine::PacedLine(QObject *parent)
    : QObject(parent)
{
    pace_.setTimerType(Qt::PreciseTimer);
    connect(&pace_, &QTimer::timeout, this, &PacedLine::sendDue);
}

void PacedLine::send(const QByteArray &bytes, unsigned bitsPerSecond, int bitsPerByte)
{
    if (bytes.isEmpty())
        return;
    if (paceMs_ <= 0) {
        write(bytes);
        return;
    }
    bitsPerSecond_ = bitsPerSecond;
    bitsPerByte_ = bitsPerByte;
    // A new run starts only on an empty queue, so bytes queued behind others keep the earlier
    // run's timing.
    if (pending_.isEmpty()) {
        running_.start();
        sentInRun_ = 0;
    }
    pending_ += bytes;
    if (!pace_.isActive())
        pace_.start(paceMs_);
}

void PacedLine::clear()
{
    pending_.clear();
    pace_.stop();
}

void PacedLine::sendDue()
{
    // Measured, not counted in ticks: a late tick passes on what the line carried meanwhile.
    const qint64 due = BytesCarried(running_.elapsed(), bitsPerSecond_, bitsPerByte_) - sentInRun_;
    const qsizetype count = qsizetype(qMin<qint64>(due, pending_.size()));
    if (count > 0) {
        write(pending_.left(count));
        pending_.remove(0, count);
        sentInRun_ += count;
    }
    if (pending_.isEmpty())
        pace_.stop();
}

void PacedLine::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            break; // the host's input queue is full (port closed and nobody reads): drop the rest
        done += n;
    }
}
