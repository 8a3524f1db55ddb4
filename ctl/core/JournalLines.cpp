/*
 * Reads and writes provision's journal of JSON Lines. ReadJournal splits the text at line breaks
 * and parses each line with EntryOf. It keeps the entries, the highest unit number and the 1-based
 * numbers of unreadable lines. HighestReserved and ReservedWithoutOutcome answer questions over
 * those entries. ReservedLine, DoneLine and FailedLine build lines by hand from Head, Member and
 * Line, so members keep their written order. Each line starts with event, unit and port and ends
 * with time.
 */
#include "ctl/core/JournalLines.h"

#include "protocol/SettingValues.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <QSet>

namespace {

using protocol::JsonText;

// Keys stay in the order written; QJsonObject would sort them.
QByteArray Member(const char *key, const QByteArray &valueText)
{
    return JsonText(QString::fromLatin1(key)) + ": " + valueText;
}

QByteArray Line(const QList<QByteArray> &members)
{
    QByteArray line = "{";
    line += members.join(", ");
    line += "}\n";
    return line;
}

QByteArray TimeText(const QDateTime &time)
{
    // Converting to UTC makes lines written on hosts in different time zones compare and sort
    // alike.
    return JsonText(time.toUTC().toString(Qt::ISODateWithMs));
}

QByteArray Head(const char *event, int unit, const QString &port)
{
    return Member("event", JsonText(QString::fromLatin1(event))) + ", " + Member("unit", QByteArray::number(unit))
           + ", " + Member("port", JsonText(port));
}

std::optional<JournalEntry> EntryOf(const QByteArray &line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QString event = object.value(QLatin1String("event")).toString();
    const QJsonValue unit = object.value(QLatin1String("unit"));
    // Any other event makes the line unreadable: it is counted in unreadableLines, not kept as an
    // entry.
    if (event != QLatin1String("reserved") && event != QLatin1String("done") && event != QLatin1String("failed"))
        return std::nullopt;
    // The unit must be a whole JSON number from 1 to 1e9. 17 passes; 0, -3 and 1e10 fail the
    // range, and 17.5 fails the whole-number test.
    if (!unit.isDouble() || unit.toDouble() < 1 || unit.toDouble() > 1e9 || unit.toDouble() != double(unit.toInt()))
        return std::nullopt;
    return JournalEntry{event, unit.toInt(), object.value(QLatin1String("port")).toString(), object};
}

} // namespace

JournalContents ReadJournal(const QByteArray &text)
{
    JournalContents journal;
    // Empty text does not count as ending mid-line; "a\nb" does, and "a\n" does not.
    journal.endsMidLine = !text.isEmpty() && !text.endsWith('\n');
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Trimming drops a trailing "\r" and whitespace, so blank lines are skipped without being
        // reported. The reported number i + 1 is 1-based.
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        if (const std::optional<JournalEntry> entry = EntryOf(line)) {
            journal.entries << *entry;
            // highestUnit starts at 0, so a journal with no readable entry reports 0.
            journal.highestUnit = qMax(journal.highestUnit, entry->unit);
        } else {
            journal.unreadableLines << int(i + 1);
        }
    }
    return journal;
}

std::optional<quint64> HighestReserved(const JournalContents &journal, const QString &key, SequenceKind kind)
{
    std::optional<quint64> highest;
    for (const JournalEntry &entry : journal.entries) {
        if (entry.event != QLatin1String("reserved"))
            continue;
        // Values that are not strings, or that SequenceNumberOf rejects for `kind`, are skipped.
        // With no usable value the result is empty.
        const QJsonValue value = entry.object.value(QLatin1String("values")).toObject().value(key);
        const std::optional<quint64> number = value.isString() ? SequenceNumberOf(kind, value.toString()) : std::nullopt;
        if (number && (!highest || *number > *highest))
            highest = number;
    }
    return highest;
}

QList<JournalEntry> ReservedWithoutOutcome(const JournalContents &journal)
{
    // All outcome units are gathered before the reservations are checked, so a "done" or "failed"
    // line of a unit closes every reservation of that unit, wherever it stands in the file.
    QSet<int> ended;
    for (const JournalEntry &entry : journal.entries) {
        if (entry.event != QLatin1String("reserved"))
            ended.insert(entry.unit);
    }
    QList<JournalEntry> open;
    for (const JournalEntry &entry : journal.entries) {
        if (entry.event == QLatin1String("reserved") && !ended.contains(entry.unit))
            open << entry;
    }
    return open;
}

QByteArray ReservedLine(int unit, const QString &port, const KeyTexts &values, const QDateTime &time)
{
    QList<QByteArray> members;
    // Keys and texts are written as JSON strings in the given order; the result is not sorted as a
    // QJsonObject would be.
    for (const auto &[key, text] : values)
        members << JsonText(key) + ": " + JsonText(text);
    return Line({Head("reserved", unit, port), Member("values", "{" + members.join(", ") + "}"), Member("time", TimeText(time))});
}

QByteArray DoneLine(int unit, const QString &port, const QString &deviceId, const QByteArray &before,
                    const QByteArray &after, const QDateTime &time)
{
    return Line({Head("done", unit, port), Member("device_id", JsonText(deviceId)), Member("before", before),
                 Member("after", after), Member("time", TimeText(time))});
}

QByteArray FailedLine(int unit, const QString &port, int status, const QString &reason, const QStringList &sent,
                      bool reset, const QDateTime &time)
{
    // `sent` is written as a JSON array of strings, and `reset` as a bare JSON boolean.
    return Line({Head("failed", unit, port), Member("status", QByteArray::number(status)), Member("reason", JsonText(reason)),
                 Member("sent", JsonText(QJsonArray::fromStringList(sent))), Member("reset", reset ? "true" : "false"),
                 Member("time", TimeText(time))});
}
