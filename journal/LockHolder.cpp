#include "journal/LockHolder.h"

#include <QList>

namespace {

// "fe:00:10954874": major and minor in hexadecimal, the inode in decimal.
std::optional<LockedFile> FileOf(const QByteArray &text)
{
    const QList<QByteArray> parts = text.split(':');
    if (parts.size() != 3)
        return std::nullopt;
    bool majorOk = false;
    bool minorOk = false;
    bool inodeOk = false;
    const LockedFile file{parts[0].toUInt(&majorOk, 16), parts[1].toUInt(&minorOk, 16), parts[2].toULongLong(&inodeOk)};
    if (!majorOk || !minorOk || !inodeOk)
        return std::nullopt;
    return file;
}

} // namespace

std::optional<qint64> LockHolderOf(const QByteArray &procLocks, const LockedFile &file)
{
    // "1: FLOCK  ADVISORY  WRITE 20112 fe:00:10954874 0 EOF"; a process still waiting for
    // the lock is listed as "1: -> FLOCK ...", and holds nothing.
    for (const QByteArray &line : procLocks.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields[1] == "->")
            continue;
        const std::optional<LockedFile> locked = FileOf(fields[5]);
        if (!locked || locked->major != file.major || locked->minor != file.minor || locked->inode != file.inode)
            continue;
        bool ok = false;
        const qint64 pid = fields[4].toLongLong(&ok);
        if (ok && pid > 0)
            return pid;
    }
    return std::nullopt;
}
