#include "PtyDevice.h"

#include <asm/termbits.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

// <asm/termbits.h> and <termios.h> cannot share a translation unit: this file uses the
// kernel's structures only.

PtyDevice::~PtyDevice()
{
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

bool PtyDevice::open()
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0) {
        error_ = QStringLiteral("cannot open a pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    char name[128] = {};
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name, sizeof name) != 0
        || ::ioctl(master_, TIOCGPTN, &pts_) != 0) {
        error_ = QStringLiteral("cannot set up the pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    slavePath_ = QString::fromLocal8Bit(name);
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave_ < 0) {
        error_ = QStringLiteral("cannot open %1: %2").arg(slavePath_, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }

    // Raw from the start: a host that does not set raw mode itself must still see the
    // replies' CR LF unchanged and must not get its own frames echoed.
    struct termios2 tio {};
    if (::ioctl(master_, TCGETS2, &tio) == 0) {
        tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
        tio.c_oflag &= ~OPOST;
        tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        tio.c_cflag &= ~(CSIZE | PARENB | PARODD);
        tio.c_cflag |= CS8;
        ::ioctl(master_, TCSETS2, &tio);
    }
    return true;
}

bool PtyDevice::lineSettings(unsigned &speed, bool &parityOdd) const
{
    struct termios2 tio {};
    if (::ioctl(master_, TCGETS2, &tio) != 0)
        return false;
    speed = tio.c_ospeed;
    parityOdd = (tio.c_cflag & PARODD) != 0;
    return true;
}
