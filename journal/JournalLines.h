#pragma once

#include "journal/NextValue.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMultiHash>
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
    qint64 lineCount = 0;          // whole lines read so far, blank ones too
    // Read for provision, a journal keeps only what a reservation needs, so that its memory
    // does not grow with every line: `entries` holds the done lines alone, each with only its
    // device_id (its after is in doneAfters, as compact JSON text), and these hold the rest.
    bool compact = false;
    QHash<QString, HandedOut> handedOut;         // by key, from every reserved line
    QMap<qint64, JournalEntry> openUnits;        // reserved lines that no outcome followed yet
    QMultiHash<QString, qsizetype> doneByMac;    // done entries by their after's MAC
    QList<QByteArray> doneAfters;                // beside entries
    qint64 highestUnit = 0;
    // Why the journal must not be used at all: not a journal, or a unit number that cannot
    // be held. Skipping such a line would hand its values out again.
    QStringList problems;
};

// Reads a journal's text. Blank lines are skipped quietly. Pure.
JournalContents ReadJournal(const QByteArray &text);
// An empty journal that keeps only what provision needs (`compact`).
JournalContents CompactJournal();
// Adds the whole lines that followed what `journal` holds (text ending with a line break, or
// empty), so that a journal is read once and then only what was appended. Pure.
void ReadMoreJournal(JournalContents &journal, const QByteArray &wholeLines);

// What the "reserved" lines hold of `key`, read as values of `kind` (the key's own). A line that lists its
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
    QString bench = {}; // --bench; left out of the line when empty
    // The port's /dev/serial/by-path name, which stays with the bench's USB socket: written as
    // "by_path" after "port" when known.
    QString byPath = {};
};
QByteArray ReservedLine(const JournalUnit &unit, const KeyTexts &values, const QStringList &sequenced,
                        const QDateTime &time);
QByteArray DoneLine(const JournalUnit &unit, const QByteArray &before, const QByteArray &after, const QDateTime &time);
// The same for a unit that passed the network check: `network` is its object as text.
QByteArray DoneLine(const JournalUnit &unit, const QByteArray &before, const QByteArray &after,
                    const QByteArray &network, const QDateTime &time);
QByteArray FailedLine(const JournalUnit &unit, int status, const QString &reason, const QStringList &sent, bool reset,
                      const QDateTime &time);
