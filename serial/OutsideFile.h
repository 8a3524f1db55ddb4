#pragma once

#include <QByteArray>
#include <QString>

// The files that other programs or the operator hand the program (lock files, sysfs and /proc
// records, settings files, vx3915-ctl's input) are read here, never beyond a bound, so that
// /dev/zero or a stream that never ends cannot exhaust memory. Who named the file decides the rest.
struct OutsideFileRules {
    qsizetype atMost = 0; // a longer file is TooLarge and nothing of it is kept
    // Anyone may have put a name in the way (a lock file in the world-writable lock folder, a
    // name under sysfs or /proc): false takes it only without a final link. The operator's own
    // choice of file (a settings file, vx3915-ctl's input): true follows links.
    bool followLinks = false;
    // false: anything but a regular file is refused unopened, and nothing blocks. true: a FIFO,
    // a pipe or a device is read as a stream up to atMost; a FIFO's open waits for its writer,
    // as any reader's does.
    bool readStreams = false;
    // "-" is standard input, read as a stream; it stays open.
    bool dashIsStandardInput = false;
};

struct OutsideFile {
    enum class State { Missing, NotRegular, TooLarge, Unreadable, Read };
    State state = State::Missing;
    QByteArray bytes;    // Read only
    QString systemError; // Missing and Unreadable: the system's words
};

// Reads path, or standard input, by the rules of whoever named it.
OutsideFile ReadOutsideFile(const QString &path, const OutsideFileRules &rules);
