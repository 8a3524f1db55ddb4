#pragma once

#include <QString>

// Lock files of serial ports, as Qt and UUCP programs write them ("pid\nname\nhost\n", or the
// PID alone). The lock folder is world-writable: a lock file may be a FIFO, a link to
// /dev/zero or huge, and is read only through ReadOutsideFile.

// The name of the lock file Qt takes for a device path ("LCK..ttyUSB0"). Pure.
QString LockFileNameFor(const QString &resolvedPath);

// The lock file of a device (links followed) in the lock folders, whatever kind of file it is;
// empty when there is none.
QString ExistingLockFile(const QString &resolvedPath);

struct LockHolder {
    bool known = false;  // the file named a process
    qint64 pid = 0;
    QString application; // as written, maybe empty; not escaped
    QString host;        // as written, maybe empty
    QString whyUnknown;  // when not known: "the lock file is not a regular file"
};

LockHolder ReadLockHolder(const QString &lockPath);

// A lock whose holder has ended, or whose PID now belongs to a program of another name: the
// next open takes it over (Qt decides the same way). An unknown holder is never stale.
bool LockIsStale(const LockHolder &holder);

// "minicom, process 1234", "process 1234" or "an unknown process (the lock file is not a
// regular file)", with the name escaped.
QString LockHolderText(const LockHolder &holder);
