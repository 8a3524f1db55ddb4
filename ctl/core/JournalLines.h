#pragma once

#include "ctl/core/NextValue.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// provision's journal: JSON Lines, one event a line. "reserved" is written before a unit's
// first setting frame, then "done" or "failed" for it.
struct JournalEntry {
    QString event; // "reserved", "done" or "failed"
    int unit = 0;
    QString port;
    QJsonObject object; // the whole line
};

struct JournalContents {
    QList<JournalEntry> entries;
    QList<int> unreadableLines;  // lines that are not an event (a torn last line, say)
    bool endsMidLine = false;    // the text does not end with a line break
    int highestUnit = 0;
};

// Reads a journal's text. Blank lines are skipped quietly. Pure.
JournalContents ReadJournal(const QByteArray &text);

// The highest value of `key` in any "reserved" line, read as a value of `kind`.
std::optional<quint64> HighestReserved(const JournalContents &journal, const QString &key, SequenceKind kind);
// The "reserved" lines that no "done" or "failed" line of the same unit follows.
QList<JournalEntry> ReservedWithoutOutcome(const JournalContents &journal);

// The lines, each with its line break. `values` are the unit's own values, key and text, in
// order; `before` and `after` are read --json objects as text.
using KeyTexts = QList<QPair<QString, QString>>;
QByteArray ReservedLine(int unit, const QString &port, const KeyTexts &values, const QDateTime &time);
QByteArray DoneLine(int unit, const QString &port, const QString &deviceId, const QByteArray &before,
                    const QByteArray &after, const QDateTime &time);
QByteArray FailedLine(int unit, const QString &port, int status, const QString &reason, const QStringList &sent,
                      bool reset, const QDateTime &time);
