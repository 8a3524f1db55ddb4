/*
 * Changes an open port's speed through Qt, then its parity and frame size directly on the
 * descriptor with termios, so the port is never closed. The speed step must succeed first. The
 * termios step reads the current settings, clears the parity, size and stop-bit flags, sets eight
 * data bits with the wanted parity, and writes them back at once.
 */
#include "serial/ReconfigureOpenPort.h"

#include <QSerialPort>

#include <cerrno>
#include <termios.h>

namespace {

// Flags for each parity; no parity gives 0, so the flags cleared before it stay clear.
tcflag_t ParityFlags(QSerialPort::Parity parity)
{
    switch (parity) {
    case QSerialPort::EvenParity: return PARENB;
    case QSerialPort::OddParity: return PARENB | PARODD;
    case QSerialPort::MarkParity: return PARENB | PARODD | CMSPAR;
    case QSerialPort::SpaceParity: return PARENB | CMSPAR;
    case QSerialPort::NoParity: break;
    }
    return 0;
}

} // namespace

bool ReconfigureOpenPort(QSerialPort &port, const LineSettings &line)
{
    if (!port.isOpen())
        return false;
    // Qt sets any rate, 14400 included, on the open descriptor.
    if (!port.setBaudRate(line.baudRate)) {
        // Clears the error the failed call left, so the port does not carry it into the caller's
        // close and reopen.
        port.clearError();
        return false;
    }
    // Qt's own parity change reads the result back and fails on a pseudo-terminal.
    const int fd = int(port.handle());
    termios settings {};
    if (::tcgetattr(fd, &settings) != 0)
        return false;
    settings.c_cflag &= ~tcflag_t(PARENB | PARODD | CMSPAR | CSIZE | CSTOPB);
    settings.c_cflag |= ParityFlags(line.parity) | CS8;
    if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
        termios now {};
        constexpr tcflag_t tookOnPty = PARODD | CMSPAR | CSIZE | CSTOPB;
        // Taken as done only on EINVAL, when a fresh read shows the odd, mark/space, size and
        // stop-bit flags as written. PARENB is left out of the comparison because a
        // pseudo-terminal drops it.
        if (errno != EINVAL || ::tcgetattr(fd, &now) != 0 || (now.c_cflag & tookOnPty) != (settings.c_cflag & tookOnPty))
            return false;
    }
    return true;
}
