#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The files that other programs or the operator hand the program (lock files, sysfs and /proc
// records, settings files, vx3915-ctl's input) are read here, never beyond a bound, so that
// /dev/zero or a stream that never ends cannot exhaust memory. A named file must be a regular
// file: a FIFO, a device or a folder is refused without blocking (a FIFO's open would wait for a
// writer, a device node may act on an open). Who named the file decides the rest.
struct OutsideFileRules {
    qsizetype atMost = 0; // a longer file is TooLarge and nothing of it is kept
    // Anyone may have put a name in the way (a lock file in the world-writable lock folder, a
    // name under sysfs or /proc): false takes it only without a final link. The operator's own
    // choice of file (a settings file, vx3915-ctl's input): true follows links.
    bool followLinks = false;
    // "-" is standard input, read as a stream (a pipe, a terminal) up to atMost; it stays open.
    bool dashIsStandardInput = false;
    // Asked while standard input keeps the reader waiting: true ends the read (Stopped). Unset,
    // the reader waits for the stream's end.
    std::function<bool()> stopRequested = nullptr;
};

struct OutsideFile {
    enum class State { Missing, NotRegular, TooLarge, Unreadable, Stopped, Read };
    State state = State::Missing;
    QByteArray bytes;    // Read only
    QString systemError; // Missing and Unreadable: the system's words
};

// Reads path, or standard input, by the rules of whoever named it.
OutsideFile ReadOutsideFile(const QString &path, const OutsideFileRules &rules);
