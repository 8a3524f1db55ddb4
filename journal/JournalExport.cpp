/*
 * Turns a journal's entries into one row per unit and then into CSV, JSON Lines or a text summary.
 * UnitRows folds each unit's lines in journal order into one UnitRow, and the exports and
 * JournalSummary read only those rows. Both exports put the fixed columns (FixedColumns with
 * FixedCells) first, then a before and an after column for each writable setting key from
 * SettingKeys, so every row lines up with ExportColumns. JournalSummary groups the same rows by
 * bench, failure reason and sequence key, each in sorted key order.
 */
#include "journal/JournalExport.h"

#include "journal/NextValue.h"
#include "protocol/SettingsTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>

#include <algorithm>

namespace {

// Gives pairs such as "mac=AA serial=12" in the object's key order, which QJsonObject keeps
// sorted; a value that is not a string becomes empty text after the '='.
QString KeyValues(const QJsonObject &values)
{
    QStringList pairs;
    for (auto it = values.begin(); it != values.end(); ++it)
        pairs << it.key() + QLatin1Char('=') + it.value().toString();
    return pairs.join(QLatin1Char(' '));
}

// A value of read --json as the text a cell holds: numbers as numbers, flags as true/false.
QString CellOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // toInteger gives the exact whole number when the double holds one and otherwise the fallback,
    // which is the double cut toward zero: 3.0 gives "3" and 2.7 gives "2".
    if (value.isDouble())
        return QString::number(value.toInteger(qint64(value.toDouble())));
    // Null, arrays, objects and a key the object lacks all give an empty cell.
    return QString();
}

QByteArray CsvField(QString text)
{
    // A leading quote keeps a spreadsheet from running the cell, so "=1+2" is written as '=1+2;
    // this happens before the quoting below, so the quote ends up inside the quotes.
    if (!text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front()))
        text.prepend(QLatin1Char('\''));
    // Leading or trailing spaces also force quotes, so that readers that trim unquoted fields keep
    // them.
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r')) || text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' '))) {
        // Inner quotes are doubled before the field is wrapped: a"b becomes "a""b".
        text.replace(QLatin1String("\""), QLatin1String("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text.toUtf8();
}

QStringList SettingKeys()
{
    QStringList keys;
    // The order of WritableSettings fixes the order of the setting columns in the header and in
    // every row alike.
    for (const protocol::Setting &setting : protocol::WritableSettings())
        keys << QString::fromLatin1(setting.name);
    return keys;
}

// Must keep the same names in the same order as FixedCells: ExportJsonLines pairs them by index.
const QStringList FixedColumns{"unit", "bench", "port", "device_id", "state", "status", "reason", "reserved_time",
                               "end_time", "reserved"};

QStringList FixedCells(const UnitRow &row)
{
    return {QString::number(row.unit), row.bench, row.port, row.deviceId, row.state, row.status, row.reason,
            row.reservedTime, row.endTime, row.reserved};
}

} // namespace

QList<UnitRow> UnitRows(const JournalContents &journal)
{
    // A QMap keyed by unit number, so values() comes out in rising unit order whatever the
    // journal's line order.
    QMap<qint64, UnitRow> rows;
    for (const JournalEntry &entry : journal.entries) {
        // operator[] makes an empty row the first time a unit is seen.
        UnitRow &row = rows[entry.unit];
        row.unit = entry.unit;
        const QJsonObject &line = entry.object;
        // Bench, port and device_id come from the first line that has them; later lines never
        // replace them.
        if (row.bench.isEmpty())
            row.bench = line.value(QLatin1String("bench")).toString();
        if (row.port.isEmpty())
            row.port = entry.port;
        if (row.deviceId.isEmpty())
            row.deviceId = entry.deviceId;
        const QString time = line.value(QLatin1String("time")).toString();
        // A reserved line sets the state only while the row has none, so a reserved line read
        // after an outcome leaves that outcome's state in place.
        if (entry.event == QLatin1String("reserved")) {
            row.reservedTime = time;
            row.reserved = KeyValues(line.value(QLatin1String("values")).toObject());
            if (row.state.isEmpty())
                row.state = entry.event;
            continue;
        }
        // Any other event is an outcome and overwrites state and end time, so the last outcome
        // line wins.
        row.state = entry.event;
        row.endTime = time;
        if (entry.event == QLatin1String("done")) {
            row.before = line.value(QLatin1String("before")).toObject();
            row.after = line.value(QLatin1String("after")).toObject();
        } else {
            // toInt gives 0 when the line has no status, so a failed line without one shows status
            // "0".
            row.status = QString::number(line.value(QLatin1String("status")).toInt());
            row.reason = line.value(QLatin1String("reason")).toString();
        }
    }
    return rows.values();
}

QStringList ExportColumns()
{
    QStringList columns = FixedColumns;
    for (const QString &key : SettingKeys())
        columns << key + QStringLiteral("_before") << key + QStringLiteral("_after");
    return columns;
}

QByteArray ExportCsv(const QList<UnitRow> &rows)
{
    // The header is joined without CsvField: column names hold no characters that need quoting.
    QByteArray csv = ExportColumns().join(QLatin1Char(',')).toUtf8() + "\r\n";
    const QStringList keys = SettingKeys();
    for (const UnitRow &row : rows) {
        QByteArrayList fields;
        for (const QString &cell : FixedCells(row))
            fields << CsvField(cell);
        for (const QString &key : keys)
            fields << CsvField(CellOf(row.before.value(key))) << CsvField(CellOf(row.after.value(key)));
        csv += fields.join(',') + "\r\n";
    }
    return csv;
}

QByteArray ExportJsonLines(const QList<UnitRow> &rows)
{
    QByteArray lines;
    const QStringList keys = SettingKeys();
    for (const UnitRow &row : rows) {
        // Every name on every line: what a unit lacks is null.
        const auto orNull = [](const QJsonValue &value) { return value.isUndefined() ? QJsonValue() : value; };
        QJsonObject object;
        const QStringList cells = FixedCells(row);
        for (qsizetype i = 0; i < FixedColumns.size(); ++i)
            object.insert(FixedColumns[i], cells[i].isEmpty() ? QJsonValue() : QJsonValue(cells[i]));
        // unit and, when set, status replace their text cells from the loop above with numbers; an
        // empty status stays null.
        object.insert(QStringLiteral("unit"), row.unit);
        if (!row.status.isEmpty())
            object.insert(QStringLiteral("status"), row.status.toInt());
        for (const QString &key : keys) {
            // QJsonObject::insert removes the name when given an undefined value, which is what
            // value() returns for a missing key; orNull turns it into null.
            object.insert(key + QStringLiteral("_before"), orNull(row.before.value(key)));
            object.insert(key + QStringLiteral("_after"), orNull(row.after.value(key)));
        }
        // The object's names come out sorted, not in the column order the CSV uses.
        lines += QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    }
    return lines;
}

QString JournalSummary(const QList<UnitRow> &rows)
{
    struct Bench {
        int done = 0;
        int failed = 0;
        QDateTime first;
        QDateTime last;
    };
    QMap<QString, Bench> benches;
    QMap<QString, int> reasons;
    QMap<QString, QPair<quint64, quint64>> ranges;
    QList<qint64> open;
    for (const UnitRow &row : rows) {
        // Rows without a bench share one group under "(no bench)".
        Bench &bench = benches[row.bench.isEmpty() ? QStringLiteral("(no bench)") : row.bench];
        // Both the reservation and the end time widen the bench's span; text that is empty or not
        // ISO with milliseconds is skipped.
        for (const QString &text : {row.reservedTime, row.endTime}) {
            const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
            if (!time.isValid())
                continue;
            if (!bench.first.isValid() || time < bench.first)
                bench.first = time;
            if (!bench.last.isValid() || time > bench.last)
                bench.last = time;
        }
        // Any state other than done or failed counts as a reservation without outcome.
        if (row.state == QLatin1String("done"))
            ++bench.done;
        else if (row.state == QLatin1String("failed"))
            ++bench.failed, ++reasons[row.reason];
        else
            open << row.unit;
        // Only keys SequenceKindOf knows and values SequenceNumberOf reads go into ranges;
        // everything after the first '=' is the value.
        for (const QString &pair : row.reserved.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString key = pair.section(QLatin1Char('='), 0, 0);
            const std::optional<SequenceKind> kind = SequenceKindOf(key);
            const std::optional<quint64> number = kind ? SequenceNumberOf(*kind, pair.section(QLatin1Char('='), 1)) : std::nullopt;
            if (!number)
                continue;
            auto found = ranges.find(key);
            if (found == ranges.end())
                ranges.insert(key, {*number, *number});
            else
                *found = {std::min(found->first, *number), std::max(found->second, *number)};
        }
    }
    QStringList lines;
    lines << QStringLiteral("units: %1").arg(rows.size());
    for (auto it = benches.begin(); it != benches.end(); ++it) {
        const Bench &bench = it.value();
        // Hours from the bench's first to last time: 30 units done over 7200000 ms gives 2 hours
        // and "15.0"; with one time or none the span is 0 and the rate shows "-".
        const double hours = bench.first.isValid() ? double(bench.first.msecsTo(bench.last)) / 3600000.0 : 0;
        const QString perHour = hours > 0 ? QString::number(double(bench.done) / hours, 'f', 1) : QStringLiteral("-");
        lines << QStringLiteral("bench %1: %2 done, %3 failed, from %4 to %5, %6 units an hour")
                     .arg(it.key())
                     .arg(bench.done)
                     .arg(bench.failed)
                     .arg(bench.first.toUTC().toString(Qt::ISODate), bench.last.toUTC().toString(Qt::ISODate), perHour);
    }
    for (auto it = ranges.begin(); it != ranges.end(); ++it) {
        // Each key in ranges got a kind before it was inserted, so the optional holds one here.
        const SequenceKind kind = *SequenceKindOf(it.key());
        lines << QStringLiteral("%1: %2 to %3").arg(it.key(), *SequenceTextOf(kind, it->first), *SequenceTextOf(kind, it->second));
    }
    QStringList units;
    for (const qint64 unit : std::as_const(open))
        units << QString::number(unit);
    // For example "reserved without outcome: 2 (unit 4, 7)", or "reserved without outcome: 0" with
    // no brackets.
    lines << QStringLiteral("reserved without outcome: %1%2")
                 .arg(open.size())
                 .arg(units.isEmpty() ? QString() : QStringLiteral(" (unit %1)").arg(units.join(QStringLiteral(", "))));
    for (auto it = reasons.begin(); it != reasons.end(); ++it)
        lines << QStringLiteral("failed %1 time%2: %3").arg(it.value()).arg(it.value() == 1 ? "" : "s", it.key());
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
