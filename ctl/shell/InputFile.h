#pragma once

#include "protocol/SettingsFile.h"

#include <QByteArray>
#include <QString>

// What write's FILE (or "-", standard input) holds, read to its end but never beyond
// protocol::settingsFileAtMost + 1 bytes: /dev/zero or a stream that never ends cannot exhaust memory.
struct InputFile {
    QByteArray bytes;
    QString problem; // empty when read whole
};

// `source` names the file in the problem ("standard input" for "-").
InputFile ReadInputFile(const QString &name, const QString &source);
