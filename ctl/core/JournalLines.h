#pragma once

#include "ctl/core/NextValue.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// provision's journal: JSON Lines, one event a line. "reserved" is written before a unit's
// first setting frame, then "done" or "failed" for it. Every line names the unit, its port and
// its device_id.
struct JournalEntry {
    QString event; // "reserved", "done" or "failed"
    qint64 unit = 0;
    QString port;
    QString deviceId;   // empty in lines written before every line carried it
    QJsonObject object; // the whole line
};

struct JournalContents {
    QList<JournalEntry> entries;
    QList<qint64> unreadableLines; // lines that are not an event (a torn last line, say)
    bool endsMidLine = false;      // the text does not end with a line break
    qint64 highestUnit = 0;
    // Why the journal must not be used at all: not a journal, or a unit number that cannot
    // be held. Skipping such a line would hand its values out again.
    QStringList problems;
};

// Reads a journal's text. Blank lines are skipped quietly. Pure.
JournalContents ReadJournal(const QByteArray &text);

// What the "reserved" lines hold of `key`, read as values of `kind`. A line that lists its
// "sequenced" keys counts only those as a sequence's; an older line without the list counts
// every value as one.
HandedOut HandedOutOf(const JournalContents &journal, const QString &key, SequenceKind kind);
// The "reserved" lines that no "done" or "failed" line of the same unit follows.
QList<JournalEntry> ReservedWithoutOutcome(const JournalContents &journal);

// The lines, each with its line break. `values` are the unit's own values, key and text, in
// order, and `sequenced` the keys among them that a --next sequence gave; `before` and
// `after` are read --json objects as text.
using KeyTexts = QList<QPair<QString, QString>>;
struct JournalUnit {
    qint64 number = 0;
    QString port;
    QString deviceId;
    // The port's /dev/serial/by-path name, which stays with the bench's USB socket: written as
    // "by_path" after "port" when known.
    QString byPath = {};
};
QByteArray ReservedLine(const JournalUnit &unit, const KeyTexts &values, const QStringList &sequenced,
                        const QDateTime &time);
QByteArray DoneLine(const JournalUnit &unit, const QByteArray &before, const QByteArray &after, const QDateTime &time);
QByteArray FailedLine(const JournalUnit &unit, int status, const QString &reason, const QStringList &sent, bool reset,
                      const QDateTime &time);
