#pragma once

#include "protocol/Report.h"
#include "protocol/SettingValues.h"
#include "protocol/SettingsTable.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QStringList>

// The settings file that vx3915-ctl's read --json prints and its write reads, and that the
// window saves and opens: one JSON object whose keys are the settings table's, in its order,
// with the JSON types of SettingValues.h.
namespace protocol {

// A settings file is under 1 KiB; anything larger than this many bytes is something else, and
// neither program reads beyond it.
inline constexpr qsizetype settingsFileAtMost = qsizetype{1024} * 1024;

// The fields the report holds, writable keys first as Send writes them, then the read-only
// ones; a field it lacks is left out. One object, then a line break.
QByteArray SettingsFileText(const ConverterReport &report);
// The same object on one line, without a line break: {"converter_ip": "…", "gateway": …}.
QByteArray SettingsFileLine(const ConverterReport &report);

// One key of a file and its value, read as the settings table's type.
struct SettingsFileEntry {
    QString key;                      // as the file spells it
    QJsonValue json;                  // as the file gives it
    const Setting *setting = nullptr; // nullptr: the table has no such key
    ValueOrProblem value;             // setting's value, or why the file's cannot be one
};

// What a file holds, for each program to word in its own way.
struct SettingsFileContent {
    enum class Shape { Object, NotJson, NotObject };
    Shape shape = Shape::Object;
    // NotJson: the parser's words, and where it stopped, counted from the start in bytes and
    // in characters, for each program to say as it does.
    QString jsonError;
    qsizetype jsonErrorByte = 0;
    qsizetype jsonErrorCharacter = 0;
    QStringList repeatedKeys; // Object: keys given more than once, which no program takes
    // Object: every key, read-only and unknown ones too, in QJsonObject's order (by key).
    QList<SettingsFileEntry> entries;
};

// Reads a file's text, bounded by the caller to settingsFileAtMost. Pure.
SettingsFileContent ReadSettingsFile(const QByteArray &text);

} // namespace protocol
