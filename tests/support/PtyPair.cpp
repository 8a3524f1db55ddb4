/*
 * Opens a pseudo-terminal master in non-blocking raw mode and gives the test the device's side of
 * it. write() pushes bytes until all are taken, while readFor() and readAtLeast() collect what the
 * code under test sent. waitUntilSlaveReadable() peeks at the slave's queue through a second
 * descriptor, and slaveSettings() reads the line setup back through termios2. Any failure in the
 * constructor leaves masterFd_ at -1, which isValid() reports.
 */
#include "PtyPair.h"

#include <QElapsedTimer>

#include <asm/termbits.h>
#include <cstdlib>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

// <asm/termbits.h> and <termios.h> cannot share a translation unit, so the master is set up
// with the kernel's own structure throughout.

PtyPair::PtyPair()
{
    // Non-blocking, so reads and writes on the master never stall the test; every wait goes
    // through poll.
    masterFd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (masterFd_ < 0)
        return;
    // The slave can be opened by path only after both grantpt and unlockpt succeed.
    if (::grantpt(masterFd_) != 0 || ::unlockpt(masterFd_) != 0) {
        ::close(masterFd_);
        masterFd_ = -1;
        return;
    }
    char name[128] = {};
    if (::ptsname_r(masterFd_, name, sizeof name) != 0) {
        ::close(masterFd_);
        masterFd_ = -1;
        return;
    }
    slavePath_ = QString::fromLocal8Bit(name);

    // Raw at once: cooked mode turns LF into CR LF and swallows 0x04.
    struct termios2 tio {};
    if (::ioctl(masterFd_, TCGETS2, &tio) == 0) {
        tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
        tio.c_oflag &= ~OPOST;
        tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        tio.c_cflag &= ~(CSIZE | PARENB);
        tio.c_cflag |= CS8;
        ::ioctl(masterFd_, TCSETS2, &tio);
    }
}

PtyPair::~PtyPair()
{
    closeMaster();
}

bool PtyPair::linkAs(const QString &linkPath) const
{
    ::unlink(linkPath.toLocal8Bit().constData());
    return ::symlink(slavePath_.toLocal8Bit().constData(), linkPath.toLocal8Bit().constData()) == 0;
}

bool PtyPair::write(const QByteArray &bytes) const
{
    qsizetype done = 0;
    QElapsedTimer clock;
    clock.start();
    while (done < bytes.size() && clock.elapsed() < 30000) {
        // A full queue gives EAGAIN; the else branch then waits up to 10 ms for room and retries
        // until the 30 s clock runs out.
        const ssize_t n = ::write(masterFd_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else {
            pollfd p{masterFd_, POLLOUT, 0};
            ::poll(&p, 1, 10);
        }
    }
    return done == bytes.size();
}

bool PtyPair::waitUntilSlaveReadable(int timeoutMs) const
{
    // A second descriptor of the slave sees the same input queue without taking from it.
    const int fd = ::open(slavePath_.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    pollfd p{fd, POLLIN, 0};
    const bool readable = ::poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN) != 0;
    ::close(fd);
    return readable;
}

QByteArray PtyPair::readFor(int timeoutMs, int quietMs) const
{
    QByteArray got;
    QElapsedTimer total;
    total.start();
    QElapsedTimer quiet;
    quiet.start();
    while (total.elapsed() < timeoutMs) {
        // The poll waits for whichever ends first, the quiet gap or the total time: with quietMs
        // 100, 40 ms since the last byte and 900 ms left, it waits 60 ms.
        const int wait = int(qMin<qint64>(quietMs - quiet.elapsed(), timeoutMs - total.elapsed()));
        if (wait <= 0 && !got.isEmpty())
            break;
        pollfd p{masterFd_, POLLIN, 0};
        if (::poll(&p, 1, qMax(wait, 1)) > 0 && (p.revents & POLLIN)) {
            char buffer[4096];
            const ssize_t n = ::read(masterFd_, buffer, sizeof buffer);
            if (n > 0) {
                got.append(buffer, n);
                quiet.restart();
                continue;
            }
        }
        // Before the first byte the quiet clock keeps restarting, so quietMs counts only once
        // something has arrived; if nothing ever arrives, the loop runs until timeoutMs.
        if (got.isEmpty())
            quiet.restart();
        else if (quiet.elapsed() >= quietMs)
            break;
    }
    return got;
}

QByteArray PtyPair::readAtLeast(int count, int timeoutMs) const
{
    QByteArray got;
    QElapsedTimer total;
    total.start();
    while (got.size() < count && total.elapsed() < timeoutMs) {
        pollfd p{masterFd_, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
            char buffer[4096];
            // One read takes up to 4096 bytes, so the result can be longer than count.
            const ssize_t n = ::read(masterFd_, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, n);
        }
    }
    return got;
}

PtyPair::LineSettings PtyPair::slaveSettings() const
{
    LineSettings s;
    struct termios2 tio {};
    if (::ioctl(masterFd_, TCGETS2, &tio) != 0)
        return s;
    s.speed = tio.c_ospeed;
    s.parityOdd = (tio.c_cflag & PARODD) != 0;
    switch (tio.c_cflag & CSIZE) {
    case CS5: s.dataBits = 5; break;
    case CS6: s.dataBits = 6; break;
    case CS7: s.dataBits = 7; break;
    // CS8, the only other CSIZE value, lands here.
    default: s.dataBits = 8; break;
    }
    s.twoStopBits = (tio.c_cflag & CSTOPB) != 0;
    return s;
}

void PtyPair::closeMaster()
{
    if (masterFd_ >= 0) {
        ::close(masterFd_);
        masterFd_ = -1;
    }
}
