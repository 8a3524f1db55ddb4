#include "serial/LockFile.h"

#include "serial/EscapedText.h"
#include "serial/OutsideFile.h"

#include <QFileInfo>
#include <QList>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>

namespace {

// A PID, a program name and a host name, with room to spare.
constexpr qsizetype LockFileAtMost = 4096;

bool ProcessRuns(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

QString LockFileNameFor(const QString &resolvedPath)
{
    // Qt names the lock after the port name: the path without "/dev/", slashes as underscores.
    QString name = resolvedPath;
    if (name.startsWith(QLatin1String("/dev/")))
        name.remove(0, 5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("LCK..") + name;
}

QString ExistingLockFile(const QString &resolvedPath)
{
    const QString name = LockFileNameFor(resolvedPath);
    for (const char *folder : {"/var/lock/", "/run/lock/"}) {
        QString path = QString::fromLatin1(folder) + name;
        struct stat node {};
        // lstat: a link to nowhere, or to a FIFO, is a lock file all the same.
        if (::lstat(path.toLocal8Bit().constData(), &node) == 0)
            return path;
    }
    return {};
}

namespace {

// Parses a lock file's text.
LockHolder LockHolderOfText(const QByteArray &text)
{
    const QList<QByteArray> lines = text.split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0)
        return {false, 0, {}, {}, QStringLiteral("the lock file names no process")};
    return {true, pid, QString::fromUtf8(lines.value(1).trimmed()), QString::fromUtf8(lines.value(2).trimmed()), {}};
}

} // namespace

LockHolder ReadLockHolder(const QString &lockPath)
{
    const OutsideFile file = ReadOutsideFile(lockPath, {.atMost = LockFileAtMost});
    switch (file.state) {
    case OutsideFile::State::Read: return LockHolderOfText(file.bytes);
    case OutsideFile::State::NotRegular: return {false, 0, {}, {}, QStringLiteral("the lock file is not a regular file")};
    case OutsideFile::State::TooLarge: return {false, 0, {}, {}, QStringLiteral("the lock file is too large")};
    case OutsideFile::State::Missing:
    case OutsideFile::State::Stopped: // asks no stop
    case OutsideFile::State::Unreadable: break;
    }
    return {false, 0, {}, {}, QStringLiteral("the lock file cannot be read")};
}

namespace {

// The file name of the program that runs as process pid; empty when it cannot be told.
QString ProgramNameOfProcess(qint64 pid)
{
    if (pid <= 0)
        return {};
    QString target = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    // The program's file was replaced or removed while it runs.
    if (target.endsWith(QLatin1String(" (deleted)")))
        target.chop(10);
    return QFileInfo(target).fileName();
}

} // namespace

bool LockIsStale(const LockHolder &holder)
{
    if (!holder.known)
        return false;
    // Another machine's process cannot be looked up from here.
    if (!holder.host.isEmpty() && holder.host != QSysInfo::machineHostName())
        return false;
    if (!ProcessRuns(holder.pid))
        return true;
    if (holder.application.isEmpty())
        return false;
    const QString program = ProgramNameOfProcess(holder.pid);
    return !program.isEmpty() && program != QFileInfo(holder.application).fileName();
}

QString LockHolderText(const LockHolder &holder)
{
    if (!holder.known)
        return QStringLiteral("an unknown process (%1)").arg(holder.whyUnknown);
    if (holder.application.isEmpty())
        return QStringLiteral("process %1").arg(holder.pid);
    return QStringLiteral("%1, process %2").arg(EscapeControlCharacters(holder.application)).arg(holder.pid);
}
