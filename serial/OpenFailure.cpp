#include "serial/OpenFailure.h"

#include "serial/EscapedText.h"

#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool RefusedForPermission(int error)
{
    return error == EACCES || error == EPERM;
}

// Who holds the lock, as QLockFile wrote it: "minicom, process 1234". Anyone may write a lock
// file, so the name is shown escaped.
QString LockHolder(const QString &lockPath)
{
    QLockFile lock(lockPath);
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application))
        return {};
    if (application.isEmpty())
        return QStringLiteral("process %1").arg(pid);
    return QStringLiteral("%1, process %2").arg(EscapeControlCharacters(application)).arg(pid);
}

QString ExistingLockFile(const QString &resolvedPath)
{
    const QString name = LockFileNameFor(resolvedPath);
    for (const char *folder : {"/var/lock/", "/run/lock/"}) {
        QString path = QString::fromLatin1(folder) + name;
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

bool ProcessRuns(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

std::optional<OpenFailure> FailureWithoutOpening(const QString &devicePath)
{
    if (auto failure = FailureBeforeOpen(devicePath))
        return failure;
    const QString resolved = QFileInfo(devicePath).canonicalFilePath();
    if (::access(resolved.toLocal8Bit().constData(), R_OK | W_OK) != 0 && RefusedForPermission(errno))
        return OpenFailure{OpenFailure::Cause::NoAccess, {}};
    const QString lockPath = ExistingLockFile(resolved);
    if (lockPath.isEmpty())
        return std::nullopt;
    // A lock whose holder has ended is stale: Qt takes it over at open.
    QLockFile lock(lockPath);
    qint64 pid = 0;
    QString host;
    QString application;
    if (lock.getLockInfo(&pid, &host, &application) && !ProcessRuns(pid))
        return std::nullopt;
    return OpenFailure{OpenFailure::Cause::Locked, lockPath};
}

std::optional<OpenFailure> FailureBeforeOpen(const QString &devicePath)
{
    if (devicePath.isEmpty())
        return OpenFailure{OpenFailure::Cause::NoSuchPort, {}};
    if (!QFileInfo(devicePath).canonicalFilePath().isEmpty())
        return std::nullopt;
    // A folder on the way that the user may not enter hides the device as well as its absence.
    if (::access(devicePath.toLocal8Bit().constData(), F_OK) != 0 && RefusedForPermission(errno))
        return OpenFailure{OpenFailure::Cause::NoAccess, {}};
    return OpenFailure{OpenFailure::Cause::Missing, {}};
}

QString LockFileNameFor(const QString &resolvedPath)
{
    // Qt names the lock after the port name: the path without "/dev/", slashes as underscores.
    QString name = resolvedPath;
    if (name.startsWith(QLatin1String("/dev/")))
        name.remove(0, 5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("LCK..") + name;
}

OpenFailure DiagnoseOpenFailure(const QString &resolvedPath, QSerialPort::SerialPortError error,
                                const QString &errorString)
{
    if (error == QSerialPort::DeviceNotFoundError)
        return {OpenFailure::Cause::Missing, {}};
    if (error != QSerialPort::PermissionError)
        return {OpenFailure::Cause::Other, errorString};

    const QByteArray path = resolvedPath.toLocal8Bit();
    if (::access(path.constData(), R_OK | W_OK) != 0 && RefusedForPermission(errno))
        return {OpenFailure::Cause::NoAccess, {}};

    const QString lockPath = ExistingLockFile(resolvedPath);
    if (!lockPath.isEmpty()) {
        const QString holder = LockHolder(lockPath);
        return {OpenFailure::Cause::Locked,
                holder.isEmpty() ? lockPath : lockPath + QStringLiteral(", held by ") + holder};
    }

    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const int openError = errno;
    if (fd >= 0)
        ::close(fd);
    if (fd < 0 && openError == EBUSY)
        return {OpenFailure::Cause::HeldExclusively, {}};
    if (fd < 0 && RefusedForPermission(openError))
        return {OpenFailure::Cause::NoAccess, {}};
    return {OpenFailure::Cause::Other, errorString};
}

QString OpenFailureText(int n, const QString &devicePath, const OpenFailure &failure)
{
    if (failure.cause == OpenFailure::Cause::NoSuchPort)
        return QStringLiteral("COM%1 is not a port of this program: the ports are COM1 to COM16.").arg(n);
    return OpenFailureText(QStringLiteral("COM%1 (%2)").arg(n).arg(devicePath), failure);
}

QString OpenFailureText(const QString &portLabel, const OpenFailure &failure)
{
    const QString &port = portLabel;
    switch (failure.cause) {
    case OpenFailure::Cause::NoSuchPort:
        return port + QStringLiteral(" is not a port of this program: the ports are COM1 to COM16.");
    case OpenFailure::Cause::Missing:
        return port + QStringLiteral(" is not there. Check that the adapter is plugged in, then try again.");
    case OpenFailure::Cause::NoAccess:
        return port + QStringLiteral(" refuses permission. To use serial ports, join the dialout group: "
                                     "run \"sudo usermod -aG dialout $USER\", then log out and log in again.");
    case OpenFailure::Cause::HeldExclusively:
        return port + QStringLiteral(" is busy: another program holds it exclusively. "
                                     "Close that program, then try again.");
    case OpenFailure::Cause::Locked:
        return port + QStringLiteral(" is busy: another program has locked it (lock file %1). "
                                     "Close that program, then try again.").arg(failure.detail);
    case OpenFailure::Cause::Other:
        break;
    }
    return port + QStringLiteral(" could not be opened: %1.").arg(failure.detail);
}
