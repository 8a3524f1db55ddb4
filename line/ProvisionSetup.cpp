/*
 * Turns the provision options into one checked setup before any port is opened, then gives each
 * unit its own values from that setup and the journal. SetUpProvision gathers the template's
 * writable keys, each --set and each --next sequence into ProvisionSetup, and collects every
 * refusal in problems rather than stopping at the first. NextUnitValues asks the journal where
 * each sequence goes on and checks each resulting text as a --set value would be checked.
 * UnitInput lays a unit's values after the common input. SaidOnce keeps its keys under a mutex, so
 * a note is given once across all lines.
 */
#include "line/ProvisionSetup.h"

#include "converter/SettingsFile.h"
#include "protocol/GeneratedMac.h"
#include "protocol/SettingsTable.h"
#include "protocol/Wording.h"
#include "serial/Printable.h"

#include <QSysInfo>

#include <algorithm>

namespace {

// A value given as --set or --next, checked as write checks it.
QStringList ProblemsOf(const QString &key, const QString &text)
{
    // Builds a throwaway input that holds only this one assignment and runs the same checks as the
    // common input, so a sequence's FIRST and every later value are refused by the same rules as a
    // --set. A null QDateTime is passed where SetUpProvision passes the run's now.
    SettingsInput input;
    AddSetting(input, key + QLatin1Char('=') + text, QDateTime());
    CheckGivenValues(input);
    return input.problems;
}

bool IsMacNow(const QString &assignment)
{
    // Only the exact text "mac=now" sets the flag. Any other mac value, and any other spelling,
    // goes to AddSetting like every other --set.
    return assignment == QLatin1String("mac=now");
}

} // namespace

ProvisionSetup SetUpProvision(const LineOptions &options, const QDateTime &now, const StopRequests &stop)
{
    ProvisionSetup setup;
    // An empty --bench falls back to the host name, so the bench is never empty unless the host
    // name is.
    setup.bench = options.bench.isEmpty() ? QSysInfo::machineHostName() : options.bench;
    if (!options.templateFile.isEmpty()) {
        SettingsInput file;
        // The template's own problems are kept and checking goes on, so the operator sees them
        // together with any refused --set or --next.
        AddSettingsFile(file, options.templateFile, [&stop] { return stop.made() > 0; });
        setup.problems << file.problems;
        // Updates keep the file's order. Unwritable fields are dropped silently, the MAC is
        // dropped with a note, and everything else becomes a common key.
        for (const protocol::FieldUpdate &update : std::as_const(file.updates)) {
            // A backup of a good unit carries what the converter says about itself, and its MAC,
            // which no second unit may have.
            if (!protocol::SettingOf(update.field).writable)
                continue;
            if (update.field == protocol::ReportField::Mac) {
                setup.notes << QStringLiteral("The template's mac %1 is left out: each unit keeps its own MAC unless "
                                              "--next mac or --set mac gives one.")
                                   .arg(Echoed(update.value));
                continue;
            }
            setup.common.updates << update;
        }
    }
    // Assignments are added in command-line order after the template's keys. mac=now adds no key
    // and only marks that each unit gets a clock-made MAC.
    for (const QString &assignment : options.assignments) {
        if (IsMacNow(assignment))
            setup.macNow = true;
        else
            AddSetting(setup.common, assignment, now);
    }
    for (const QString &given : options.sequences) {
        // For "key=7" the key is "key" and the FIRST is "7".
        const qsizetype equals = given.indexOf(QLatin1Char('='));
        const QString key = given.left(equals);
        const QString first = given.mid(equals + 1);
        const std::optional<SequenceKind> kind = SequenceKindOf(key);
        if (!kind) {
            // An unknown key is refused and the loop goes on, so every bad --next is reported in
            // one run.
            setup.problems << QStringLiteral("--next %1: only %2 count up").arg(Echoed(given), JoinedWithAnd(CountedKeys()));
            continue;
        }
        // A key given twice in --next, or also given by any assignment that begins "key=", is
        // refused. For example, --next mac together with --set mac=now is refused because
        // "mac=now" begins with "mac=".
        const bool twice = std::any_of(setup.sequences.begin(), setup.sequences.end(),
                                       [&key](const Sequence &sequence) { return sequence.key == key; });
        const bool alsoSet = std::any_of(options.assignments.begin(), options.assignments.end(), [&key](const QString &a) {
            return a.startsWith(key + QLatin1Char('='));
        });
        if (twice || alsoSet) {
            setup.problems << QStringLiteral("--next %1: %2 is given more than once").arg(Echoed(given), key);
            continue;
        }
        // The value checks come first. Only a text they accept, but that cannot be turned into a
        // number, gets the "cannot be counted up" problem, so a text refused by both gives only
        // the checks' words.
        const std::optional<quint64> number = SequenceNumberOf(*kind, first);
        const QStringList refused = ProblemsOf(key, first);
        if (!refused.isEmpty())
            setup.problems << refused;
        else if (!number)
            setup.problems << QStringLiteral("%1 \"%2\": cannot be counted up").arg(key, Echoed(first));
        else
            setup.sequences << Sequence{key, *kind, *number};
    }
    // The common input is checked once all the template's keys and every --set are in it. Its
    // problems follow the template's and the --next ones.
    CheckGivenValues(setup.common);
    setup.problems << setup.common.problems;
    return setup;
}

UnitValues NextUnitValues(const ProvisionSetup &setup, const JournalContents &journal, const QDateTime &now)
{
    UnitValues unit;
    // Sequences are handled in --next order. One that runs past its end, or whose text is refused,
    // adds a problem and gives no value, while the others still give theirs.
    for (const Sequence &sequence : setup.sequences) {
        const HandedOut handedOut = HandedOutOf(journal, sequence.key, sequence.kind);
        const quint64 number = NextInSequence(sequence.first, handedOut);
        const std::optional<QString> text = SequenceTextOf(sequence.kind, number);
        if (!text) {
            unit.problems << QStringLiteral("--next %1: the sequence has run past %2")
                                 .arg(sequence.key, SequenceEndText(sequence.kind));
            continue;
        }
        const QStringList refused = ProblemsOf(sequence.key, *text);
        if (!refused.isEmpty()) {
            unit.problems << refused;
            continue;
        }
        // A note is made only when the unit does not get the FIRST. If the journal's sequences
        // have handed out a number at or above FIRST, the note names that highest number;
        // otherwise FIRST itself is named as taken in the journal.
        if (number != sequence.first) {
            const QString first = SequenceTextOf(sequence.kind, sequence.first).value_or(QString());
            const QString why = handedOut.highestSequenced && *handedOut.highestSequenced >= sequence.first
                                    ? QStringLiteral("the journal's sequences of %1 have handed out up to %2")
                                          .arg(sequence.key, *SequenceTextOf(sequence.kind, *handedOut.highestSequenced))
                                    : QStringLiteral("%1 is taken in the journal").arg(first);
            unit.pastFirst << qMakePair(sequence.key, QStringLiteral("--next %1=%2: %3; the sequence goes on at %4, "
                                                                     "skipping every value already handed out.")
                                                          .arg(sequence.key, first, why, *text));
        }
        unit.values << qMakePair(sequence.key, *text);
        unit.sequenced << sequence.key;
    }
    // The MAC is made from the given now and comes after every sequenced value.
    if (setup.macNow)
        unit.values << qMakePair(QStringLiteral("mac"), protocol::GeneratedMacText(now));
    return unit;
}

bool SaidOnce::first(const QString &key)
{
    // The lock makes test and insert one step: when two lines ask about the same key at once,
    // exactly one of them gets true.
    const std::lock_guard<std::mutex> guard(mutex_);
    if (said_.contains(key))
        return false;
    said_.insert(key);
    return true;
}

SettingsInput UnitInput(const ProvisionSetup &setup, const KeyTexts &values)
{
    // The common input is copied and each own value is appended as a "key=text" assignment, so a
    // unit's values come after the common keys.
    SettingsInput input = setup.common;
    for (const auto &[key, text] : values)
        AddSetting(input, key + QLatin1Char('=') + text, QDateTime());
    return input;
}
