#pragma once

#include <QByteArray>
#include <QString>

// A settings file is under 1 KiB; this leaves room for any layout of one.
constexpr qsizetype InputFileAtMost = qsizetype{1024} * 1024;

// What write's FILE (or "-", standard input) holds, read to its end but never beyond
// InputFileAtMost + 1 bytes: /dev/zero or a stream that never ends cannot exhaust memory.
struct InputFile {
    QByteArray bytes;
    QString problem; // empty when read whole
};

// `source` names the file in the problem ("standard input" for "-").
InputFile ReadInputFile(const QString &name, const QString &source);
