#pragma once

#include "FrameParser.h"
#include "HostLine.h"

#include <QFile>

// One line per received frame, flushed at once, so that a test or benchmark reading the file
// meanwhile sees every frame that has been handled:
//
//   <ms since the epoch> <command> <payload in hex, "-" when empty> <speed> <parity> <report|pty> <outcome>
//
// outcome: "understood", "unknown" (a word the converter does not know), "mismatch" (the
// host's speed or parity differs from the converter's), "restarting" or "absent" (the unit has
// been taken away through the control pipe).
class FrameLog
{
public:
    bool open(const QString &path, QString &error);
    void write(const ReceivedFrame &frame, const HostLine &line, const char *outcome);

private:
    QFile file_;
};

// The line for one frame, without the time stamp's source: pure, for the log and its reader.
QByteArray FrameLogLine(qint64 msSinceEpoch, const ReceivedFrame &frame, const HostLine &line, const char *outcome);
