#pragma once

#include <QByteArray>
#include <QString>

// A file that anyone may have put in the way (a lock file in the world-writable lock folder, a
// name under sysfs, a process's name under /proc): read only when it is a regular file reached
// without a final link, without ever blocking, and never more than a bound.
struct OutsideFile {
    enum class State { Missing, NotRegular, TooLarge, Unreadable, Read };
    State state = State::Missing;
    QByteArray bytes; // Read only
};

// Reads at most atMost bytes of path; a longer file is TooLarge and nothing of it is kept.
OutsideFile ReadOutsideFile(const QString &path, qsizetype atMost);
