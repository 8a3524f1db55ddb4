/*
 * Writes the journal's three kinds of line as JSON built by hand, and reads lines back into
 * JournalContents. Every written line starts with the event and then the unit, which lets the
 * reader know a cut-off line as its own. ReadMoreJournal numbers each line, parses it through
 * EntryOf, and either keeps every entry or, for a compact journal, folds it into handedOut,
 * openUnits, doneByMac and doneAfters through AddCompact. HandedOutOf and ReservedWithoutOutcome
 * answer from those tables when compact and scan entries otherwise. Once problems holds anything,
 * later reads add nothing.
 */
#include "journal/JournalLines.h"

#include "protocol/SettingValues.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <QSet>

#include <limits>

namespace {

using protocol::JsonText;

// Keys stay in the order written; QJsonObject would sort them.
QByteArray Member(const char *key, const QByteArray &valueText)
{
    return JsonText(QString::fromLatin1(key)) + ": " + valueText;
}

QByteArray Line(const QList<QByteArray> &members)
{
    // Members joined with ", " inside braces, then the line break that ends each journal line.
    QByteArray line = "{";
    line += members.join(", ");
    line += "}\n";
    return line;
}

QByteArray TimeText(const QDateTime &time)
{
    return JsonText(time.toUTC().toString(Qt::ISODateWithMs));
}

QByteArray Head(const char *event, const JournalUnit &unit)
{
    // by_path goes between port and device_id only when known, and bench after device_id only when
    // given, so a line reads {"event": ..., "unit": ..., "port": ..., "device_id": ...} at least.
    const QByteArray byPath = unit.byPath.isEmpty() ? QByteArray() : ", " + Member("by_path", JsonText(unit.byPath));
    QByteArray head = Member("event", JsonText(QString::fromLatin1(event))) + ", "
                      + Member("unit", QByteArray::number(unit.number)) + ", " + Member("port", JsonText(unit.port))
                      + byPath + ", " + Member("device_id", JsonText(unit.deviceId));
    if (!unit.bench.isEmpty())
        head += ", " + Member("bench", JsonText(unit.bench));
    return head;
}

// How every line of this program begins: a line cut off after it is still one of ours.
constexpr char OwnLineStart[] = "{\"event\": ";

bool IsEvent(const QString &event)
{
    return event == QLatin1String("reserved") || event == QLatin1String("done") || event == QLatin1String("failed");
}

// An event with its unit number; a number that cannot be held is a problem, not a line to skip.
struct Parsed {
    std::optional<JournalEntry> entry;
    QString problem;
};

Parsed EntryOf(const QByteArray &line)
{
    // Text that is not a JSON object, or names no known event, gives neither entry nor problem:
    // the caller counts it as unreadable.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject object = document.object();
    const QString event = object.value(QLatin1String("event")).toString();
    if (!IsEvent(event))
        return {};
    const QJsonValue unit = object.value(QLatin1String("unit"));
    // Whole numbers up to 2^63-1 are kept exactly; a larger one is read as a double and fails here.
    const qint64 number = unit.toInteger(0);
    // Tested first so that a missing unit gets its own text rather than the range one.
    if (unit.isUndefined())
        return {std::nullopt, QStringLiteral("it has no unit number")};
    if (number < 1) {
        return {std::nullopt, QStringLiteral("its unit number is not a whole number from 1 to %1")
                                  .arg(std::numeric_limits<qint64>::max())};
    }
    return {JournalEntry{event, number, object.value(QLatin1String("port")).toString(),
                         object.value(QLatin1String("device_id")).toString(), object},
            {}};
}

// What HandedOutOf gives, for one reserved line.
void AddHandedOut(QHash<QString, HandedOut> &handedOut, const QJsonObject &line)
{
    // A line without a values object adds nothing.
    const QJsonObject values = line.value(QLatin1String("values")).toObject();
    const QJsonValue sequenced = line.value(QLatin1String("sequenced"));
    for (auto it = values.begin(); it != values.end(); ++it) {
        const std::optional<SequenceKind> kind = SequenceKindOf(it.key());
        // Only string values of a key with a sequence kind that parse as its number count.
        const std::optional<quint64> number = kind && it.value().isString() ? SequenceNumberOf(*kind, it.value().toString())
                                                                           : std::nullopt;
        if (!number)
            continue;
        HandedOut &key = handedOut[it.key()];
        // Every parsed value counts as taken, sequenced or not.
        key.taken.insert(*number);
        // A line without a "sequenced" member counts every value as a sequence's; a line with it
        // counts only the keys it lists.
        const bool bySequence = sequenced.isUndefined() || sequenced.toArray().contains(QJsonValue(it.key()));
        if (bySequence && (!key.highestSequenced || *number > *key.highestSequenced))
            key.highestSequenced = number;
    }
}

void AddCompact(JournalContents &journal, const JournalEntry &entry)
{
    if (entry.event == QLatin1String("reserved")) {
        AddHandedOut(journal.handedOut, entry.object);
        // Keyed by unit, so a second reserved line for the same unit replaces the first.
        journal.openUnits.insert(entry.unit, entry);
        return;
    }
    // A done or a failed line closes the unit; a failed line keeps nothing more.
    journal.openUnits.remove(entry.unit);
    if (entry.event != QLatin1String("done"))
        return;
    // The kept entry drops the port and the whole line but device_id, so that memory stays small.
    JournalEntry kept{entry.event, entry.unit, {}, entry.deviceId, {}};
    const QJsonObject after = entry.object.value(QLatin1String("after")).toObject();
    journal.doneAfters << QJsonDocument(after).toJson(QJsonDocument::Compact);
    if (entry.object.contains(QLatin1String("device_id")))
        kept.object.insert(QStringLiteral("device_id"), entry.object.value(QLatin1String("device_id")));
    // entries.size() taken before the append below is the new entry's index, which is also its
    // after's index in doneAfters; the MAC is upper-cased so lookups ignore letter case.
    journal.doneByMac.insert(after.value(QLatin1String("mac")).toString().toUpper(), journal.entries.size());
    journal.entries << kept;
}

} // namespace

void ReadMoreJournal(JournalContents &journal, const QByteArray &wholeLines)
{
    // Once a problem is found the journal is not used, so nothing more is read.
    if (!journal.problems.isEmpty())
        return;
    QList<QByteArray> lines = wholeLines.split('\n');
    // Whole lines end with '\n', which leaves an empty last piece after split; it is dropped so it
    // is not counted as a line.
    if (wholeLines.endsWith('\n'))
        lines.removeLast();
    for (const QByteArray &raw : std::as_const(lines)) {
        // Counted before blank lines are skipped, so problems and unreadable lines carry the line
        // number as the file has it.
        const qint64 number = ++journal.lineCount;
        // Trimming drops a CR of a CR LF line end and surrounding spaces.
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const Parsed parsed = EntryOf(line);
        // Nothing read yet has been an entry or an unreadable line.
        const bool first = journal.highestUnit == 0 && journal.unreadableLines.isEmpty();
        // Only the first non-blank line can mark the file as foreign; one that starts as ours, or
        // a later line that fails to parse, is only unreadable.
        if (first && !parsed.entry && parsed.problem.isEmpty() && !line.startsWith(OwnLineStart)) {
            // Another file (a link followed by mistake, a wrong name) is never appended to.
            journal.problems << QStringLiteral("line %1 is not a journal line: this is not a journal of provision").arg(number);
            return;
        }
        // Reading goes on after a problem so that every bad unit number is reported.
        if (!parsed.problem.isEmpty()) {
            journal.problems << QStringLiteral("line %1: %2").arg(number).arg(parsed.problem);
        } else if (parsed.entry) {
            if (journal.compact)
                AddCompact(journal, *parsed.entry);
            else
                journal.entries << *parsed.entry;
            journal.highestUnit = qMax(journal.highestUnit, parsed.entry->unit);
        } else {
            journal.unreadableLines << number;
        }
    }
    // No further unit could be numbered after the largest qint64.
    if (journal.highestUnit == std::numeric_limits<qint64>::max())
        journal.problems << QStringLiteral("unit %1 is the last unit number there is: start a new journal").arg(journal.highestUnit);
}

JournalContents CompactJournal()
{
    JournalContents journal;
    journal.compact = true;
    return journal;
}

JournalContents ReadJournal(const QByteArray &text)
{
    JournalContents journal;
    // A text cut off mid-line gets a line break added, so that its torn last line is still read
    // and counted.
    journal.endsMidLine = !text.isEmpty() && !text.endsWith('\n');
    ReadMoreJournal(journal, journal.endsMidLine ? text + '\n' : text);
    return journal;
}

HandedOut HandedOutOf(const JournalContents &journal, const QString &key, SequenceKind)
{
    // A key no reserved line held gives an empty HandedOut.
    if (journal.compact)
        return journal.handedOut.value(key);
    QHash<QString, HandedOut> handedOut;
    for (const JournalEntry &entry : journal.entries) {
        if (entry.event == QLatin1String("reserved"))
            AddHandedOut(handedOut, entry.object);
    }
    return handedOut.value(key);
}

QList<JournalEntry> ReservedWithoutOutcome(const JournalContents &journal)
{
    // openUnits is a QMap, so these come in rising unit order.
    if (journal.compact)
        return journal.openUnits.values();
    // A unit counts as ended when any done or failed line names it, wherever that line stands.
    QSet<qint64> ended;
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

QByteArray ReservedLine(const JournalUnit &unit, const KeyTexts &values, const QStringList &sequenced,
                        const QDateTime &time)
{
    QList<QByteArray> members;
    // Values are written in the order given, keys and texts both as JSON strings, which
    // QJsonObject would reorder.
    for (const auto &[key, text] : values)
        members << JsonText(key) + ": " + JsonText(text);
    return Line({Head("reserved", unit), Member("values", "{" + members.join(", ") + "}"),
                 Member("sequenced", JsonText(QJsonArray::fromStringList(sequenced))), Member("time", TimeText(time))});
}

QByteArray DoneLine(const JournalUnit &unit, const QByteArray &before, const QByteArray &after, const QDateTime &time)
{
    // before and after go in as the text given, so each must already be JSON object text.
    return Line({Head("done", unit), Member("before", before), Member("after", after), Member("time", TimeText(time))});
}

QByteArray DoneLine(const JournalUnit &unit, const QByteArray &before, const QByteArray &after,
                    const QByteArray &network, const QDateTime &time)
{
    // The network object goes after after and before the time.
    return Line({Head("done", unit), Member("before", before), Member("after", after), Member("network", network),
                 Member("time", TimeText(time))});
}

QByteArray FailedLine(const JournalUnit &unit, int status, const QString &reason, const QStringList &sent, bool reset,
                      const QDateTime &time)
{
    // reset is written as a bare JSON true or false.
    return Line({Head("failed", unit), Member("status", QByteArray::number(status)), Member("reason", JsonText(reason)),
                 Member("sent", JsonText(QJsonArray::fromStringList(sent))), Member("reset", reset ? "true" : "false"),
                 Member("time", TimeText(time))});
}
