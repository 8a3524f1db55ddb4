/*
 * Finds out why a port cannot be opened, or will not open, and words it for the operator.
 * FailureBeforeOpen checks the path, the node kind, the tty driver and an unreadable lock file;
 * FailureWithoutOpening adds the access rights and a lock that is not stale. After a failed open,
 * DiagnoseOpenFailure turns Qt's error into a cause by trying the access rights, then the lock
 * file, then an open of its own. OpenFailureText makes one sentence of a cause and its detail.
 */
#include "serial/OpenFailure.h"

#include "serial/LockFile.h"
#include "serial/PortMap.h"
#include "serial/PortUsers.h"
#include "serial/TtyDriver.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool RefusedForPermission(int error)
{
    // Only these two errnos count as a refusal; any other lets a later check decide.
    return error == EACCES || error == EPERM;
}

// A lock file that no open may read: Qt's own lock check would block on a FIFO, spin on a
// link to /dev/zero or take in a huge file. A regular, small lock file is Qt's to judge.
std::optional<OpenFailure> UnreadableLock(const QString &resolvedPath)
{
    const QString lockPath = ExistingLockFile(resolvedPath);
    if (lockPath.isEmpty())
        return std::nullopt;
    const LockHolder holder = ReadLockHolder(lockPath);
    // Only a holder that is not known, with its reason, stops the open here, as "..., held by an
    // unknown process (the lock file is too large)".
    if (holder.known || holder.whyUnknown.isEmpty())
        return std::nullopt;
    return OpenFailure{OpenFailure::Cause::Locked, lockPath + QStringLiteral(", held by ") + LockHolderText(holder)};
}

// Asked only after an open failed: /dev/null and other character devices that are no
// terminal have no line settings to make.
bool IsTerminal(const QString &resolvedPath)
{
    const int fd = ::open(resolvedPath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // A device this open cannot reach counts as a terminal, so the failure stays Other with Qt's
    // text.
    if (fd < 0)
        return true;
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    return terminal;
}

OpenFailure NoAccess(const QString &path)
{
    OpenFailure failure{OpenFailure::Cause::NoAccess, {}};
    // The detail stays empty; the access found here is what NoAccessAdvice words later.
    failure.access = DeviceAccessOf(path);
    return failure;
}

// What the operator may pick instead.
QString PresentPortsList()
{
    QStringList names;
    for (const int n : PresentPorts())
        names << PortEntryText(n);
    // Empty when no port is present; the Missing text then says so.
    return names.join(QStringLiteral(", "));
}

OpenFailure HeldExclusively(const QString &resolvedPath)
{
    const QList<PortUser> holders = OtherProcessesUsing(resolvedPath);
    OpenFailure failure{OpenFailure::Cause::HeldExclusively, PortUsersText(holders)};
    // keepAwayAdvice, when not empty, takes the place of the plain close-that-program advice in
    // the text.
    failure.keepAwayAdvice = KeepAwayAdvice(holders);
    return failure;
}

} // namespace

std::optional<OpenFailure> FailureWithoutOpening(const QString &devicePath)
{
    // The checks that need no rights come first, so a missing or wrong node is told before access.
    if (auto failure = FailureBeforeOpen(devicePath))
        return failure;
    // FailureBeforeOpen returns a failure whenever the path does not resolve, so resolved is not
    // empty here.
    const QString resolved = QFileInfo(devicePath).canonicalFilePath();
    if (::access(resolved.toLocal8Bit().constData(), R_OK | W_OK) != 0 && RefusedForPermission(errno))
        return NoAccess(resolved);
    const QString lockPath = ExistingLockFile(resolved);
    if (lockPath.isEmpty())
        return std::nullopt;
    // A lock whose holder has ended, or whose PID another program now has, is stale: Qt takes
    // it over at open.
    if (LockIsStale(ReadLockHolder(lockPath)))
        return std::nullopt;
    // Unlike UnreadableLock, the detail is the lock path alone, with no holder named.
    return OpenFailure{OpenFailure::Cause::Locked, lockPath};
}

std::optional<OpenFailure> FailureBeforeOpen(const QString &devicePath)
{
    if (devicePath.isEmpty())
        return OpenFailure{OpenFailure::Cause::NoSuchPort, {}};
    const QString resolved = QFileInfo(devicePath).canonicalFilePath();
    // Empty when the node, or a folder on the way, cannot be resolved.
    if (!resolved.isEmpty()) {
        struct stat node {};
        // A failed stat is not judged here; a node that is not a character device, such as a
        // regular file or a folder, is.
        if (::stat(resolved.toLocal8Bit().constData(), &node) == 0 && !S_ISCHR(node.st_mode))
            return OpenFailure{OpenFailure::Cause::NotSerialPort, {}};
        if (!MayBeSerialLine(TtyDriverKindOfDevice(resolved)))
            return OpenFailure{OpenFailure::Cause::NotSerialPort, {}};
        // A character device that may be a serial line is refused now only for a lock file that no
        // open may read.
        return UnreadableLock(resolved);
    }
    // A folder on the way that the user may not enter hides the device as well as its absence.
    if (::access(devicePath.toLocal8Bit().constData(), F_OK) != 0 && RefusedForPermission(errno))
        return NoAccess(devicePath);
    return OpenFailure{OpenFailure::Cause::Missing, PresentPortsList()};
}

OpenFailure DiagnoseOpenFailure(const QString &resolvedPath, QSerialPort::SerialPortError error,
                                const QString &errorString)
{
    if (error == QSerialPort::DeviceNotFoundError)
        return {OpenFailure::Cause::Missing, PresentPortsList()};
    // Any error but permission keeps Qt's text; a node that opens but is no terminal is called no
    // serial port.
    if (error != QSerialPort::PermissionError)
        return {IsTerminal(resolvedPath) ? OpenFailure::Cause::Other : OpenFailure::Cause::NotSerialPort, errorString};

    const QByteArray path = resolvedPath.toLocal8Bit();
    // A permission error is traced in turn to the file's rights, a lock file, then an exclusive
    // hold.
    if (::access(path.constData(), R_OK | W_OK) != 0 && RefusedForPermission(errno))
        return NoAccess(resolvedPath);

    const QString lockPath = ExistingLockFile(resolvedPath);
    if (!lockPath.isEmpty()) {
        const LockHolder holder = ReadLockHolder(lockPath);
        // Any lock file found is reported with its holder, stale or not.
        return {OpenFailure::Cause::Locked, lockPath + QStringLiteral(", held by ") + LockHolderText(holder)};
    }

    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // errno is kept at once, before close can change it.
    const int openError = errno;
    if (fd >= 0)
        ::close(fd);
    // EBUSY on this open means another process holds the device exclusively.
    if (fd < 0 && openError == EBUSY)
        return HeldExclusively(resolvedPath);
    if (fd < 0 && RefusedForPermission(openError))
        return NoAccess(resolvedPath);
    // An open that now succeeds, or fails for another reason, keeps Qt's text.
    return {OpenFailure::Cause::Other, errorString};
}

QString OpenFailureText(int n, const QString &devicePath, const OpenFailure &failure)
{
    // A number outside the map has no device to show.
    if (failure.cause == OpenFailure::Cause::NoSuchPort)
        return OpenFailureText(PortEntryText(n), failure);
    return OpenFailureText(PortWithDeviceText(n, devicePath), failure);
}

QString OpenFailureText(const QString &portLabel, const OpenFailure &failure)
{
    const QString &port = portLabel;
    switch (failure.cause) {
    case OpenFailure::Cause::NoSuchPort:
        return port + QStringLiteral(" is not a port of this program: the ports are COM1 to COM16.");
    case OpenFailure::Cause::Missing:
        return port + QStringLiteral(" is not there: not plugged in? ")
               + (failure.detail.isEmpty() ? QStringLiteral("No serial port is present.")
                                           : QStringLiteral("The ports present are %1.").arg(failure.detail));
    case OpenFailure::Cause::NoAccess:
        return port + QStringLiteral(" refuses permission. ") + NoAccessAdvice(failure.access);
    case OpenFailure::Cause::NotSerialPort:
        return port + QStringLiteral(" is not a serial port.");
    case OpenFailure::Cause::HeldExclusively:
        // Three wordings: no holder found, holders with advice, holders without.
        if (failure.detail.isEmpty())
            return port + QStringLiteral(" is busy: another program holds it exclusively. "
                                         "Close that program, then try again.");
        if (!failure.keepAwayAdvice.isEmpty())
            return port + QStringLiteral(" is busy: %1 holds it exclusively. %2.").arg(failure.detail, failure.keepAwayAdvice);
        return port + QStringLiteral(" is busy: %1 holds it exclusively. Close that program, then try again.")
            .arg(failure.detail);
    case OpenFailure::Cause::Locked:
        return port + QStringLiteral(" is busy: another program has locked it (lock file %1). "
                                     "Close that program, then try again.").arg(failure.detail);
    case OpenFailure::Cause::Other:
        break;
    }
    // Other ends here, with Qt's error text as the detail.
    return port + QStringLiteral(" could not be opened: %1.").arg(failure.detail);
}
