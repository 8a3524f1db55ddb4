#include "serial/DeviceLoss.h"

#include <QFile>

#include <cerrno>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

std::optional<QString> DeviceLossReason(const DeviceProbe &probe)
{
    // A hang-up is what an unplugged adapter and a pseudo-terminal whose other side closed
    // both show; an invalid descriptor or a vanished node leave nothing to talk to either.
    const bool gone = !probe.nodeExists || (probe.pollEvents & (POLLHUP | POLLNVAL)) != 0 || probe.queryErrno == ENXIO
        || probe.queryErrno == ENODEV || probe.queryErrno == EBADF;
    if (gone)
        return QStringLiteral("the device disappeared");
    if ((probe.pollEvents & POLLERR) != 0 || probe.queryErrno == EIO)
        return QStringLiteral("the device failed (input/output error)");
    return std::nullopt;
}

DeviceProbe ProbeDevice(int fd, const QString &path)
{
    DeviceProbe probe;
    probe.nodeExists = ::access(QFile::encodeName(path).constData(), F_OK) == 0;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) >= 0)
        probe.pollEvents = p.revents;
    // A fresh call, so its errno is the device's own and not one left over.
    termios line{};
    if (::tcgetattr(fd, &line) != 0)
        probe.queryErrno = errno;
    return probe;
}

QString DeviceLossText(const QString &portLabel, const QString &reason, LossTextEnding ending)
{
    QString text = portLabel + QStringLiteral(" stopped working: ") + reason + QLatin1Char('.');
    if (ending == LossTextEnding::PortIsClosed)
        text += QStringLiteral(" The port is closed.");
    return text;
}
