#pragma once

#include <QByteArray>

#include <optional>

// A file as /proc/locks names it: its device's major and minor numbers and its inode.
struct LockedFile {
    quint32 major = 0;
    quint32 minor = 0;
    quint64 inode = 0;
};

// The process that holds a lock on `file`, by the text of /proc/locks; nothing when no line
// names one (the lock is gone, or an open file description lock, which has no process). Pure.
std::optional<qint64> LockHolderOf(const QByteArray &procLocks, const LockedFile &file);
