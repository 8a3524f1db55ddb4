#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A command on the simulator's control pipe, one a line:
//   replace MS [ID]   the unit goes away for MS milliseconds (0 to 600000), then a
//                     factory-fresh unit answers, with device id ID when given
struct ReplaceCommand {
    int absentMs = 0;
    QString deviceId; // empty: the old id's successor
};

// Nothing, with `error` set, for a line that is no command. Pure.
std::optional<ReplaceCommand> ParseControlLine(const QByteArray &line, QString &error);
