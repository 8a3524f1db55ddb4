#pragma once

#include "journal/JournalLines.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// journal export and journal summary: a journal's events read as one row per unit. Pure.
struct UnitRow {
    qint64 unit = 0;
    QString bench;
    QString port;
    QString deviceId;
    QString state;  // "reserved" (no outcome yet, or a killed run), "done" or "failed"
    QString status; // a failed unit's exit status; empty otherwise
    QString reason;
    QString reservedTime;
    QString endTime;
    QString reserved; // "key=value" pairs, space-separated
    QJsonObject before;
    QJsonObject after;
};

// In unit order.
QList<UnitRow> UnitRows(const JournalContents &journal);

// The column names: unit ... reserved, then <key>_before,<key>_after for each key of read --json.
QStringList ExportColumns();
// RFC 4180: a header row, CR LF line ends, fields quoted when they hold a comma, quote or line
// break. A text a spreadsheet would run as a formula (= + - @ first) gets a leading '.
QByteArray ExportCsv(const QList<UnitRow> &rows);
// One JSON object a line with the same names; before and after as objects.
QByteArray ExportJsonLines(const QList<UnitRow> &rows);

// The shift's account: units done and failed per bench, first and last time, units per hour,
// each sequence's range, units reserved without outcome, failures by reason.
QString JournalSummary(const QList<UnitRow> &rows);
