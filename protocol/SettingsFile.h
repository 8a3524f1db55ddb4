#pragma once

#include "protocol/Report.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// The settings file that vx3915-ctl's read --json prints and its write reads, and that the
// window saves and opens: one JSON object whose keys are the settings table's, in its order,
// with the JSON types of SettingValues.h.
namespace protocol {

// A settings file is under 1 KiB; anything larger than this is something else, and neither
// program reads beyond it.
inline constexpr qsizetype settingsFileAtMost = qsizetype{1024} * 1024;

// The fields the report holds, writable keys first as Send writes them, then the read-only
// ones; a field it lacks is left out. One object, then a line break.
QByteArray SettingsFileText(const ConverterReport &report);
// The same object on one line, without a line break: {"converter_ip": "…", "gateway": …}.
QByteArray SettingsFileLine(const ConverterReport &report);

struct SettingsFileContent {
    QList<FieldUpdate> values; // the writable keys' values, in the file's order
    QStringList problems;      // every reason the file cannot be taken; empty when it can
};

// Reads a file's text. Read-only keys are passed over; bad JSON, anything but an object, an
// unknown key and a value of the wrong type are problems, all of them listed. Pure.
SettingsFileContent ReadSettingsFile(const QByteArray &text);

} // namespace protocol
