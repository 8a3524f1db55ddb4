/*
 * Answers a shell completion request for one word. CompletionCandidates decides from the word's
 * position and the word before it whether a command, a journal action, an option name or an
 * option's value is wanted. The helpers build the full list for that case, and Starting keeps the
 * entries that begin with what is typed. Values come from the ports passed in, the speed and
 * parity lists and the writable settings.
 */
#include "ctl/cli/Completion.h"

#include "ctl/cli/CommandLine.h"
#include "ctl/cli/OptionTable.h"
#include "protocol/ListEntries.h"
#include "protocol/SettingValues.h"
#include "protocol/SettingsTable.h"

#include <optional>

namespace {

// A key's values where they are a list: "parity=None", ...
QStringList ListValues(const protocol::Setting &key)
{
    using protocol::ListKind;
    // Only kinds with a fixed set of texts offer values: a Flag offers its two words, a Mac only
    // "now", and every other kind offers nothing.
    switch (key.kind) {
    case protocol::ValueKind::Speed: return protocol::ListTexts(ListKind::Speed);
    case protocol::ValueKind::Parity: return protocol::ListTexts(ListKind::Parity);
    case protocol::ValueKind::Protocol: return protocol::ListTexts(ListKind::Protocol);
    case protocol::ValueKind::Flag: return {QStringLiteral("true"), QStringLiteral("false")};
    case protocol::ValueKind::Mac: return {QStringLiteral("now")};
    default: return {};
    }
}

// Before any '=' is typed, every key offers "KEY=". After it, only the key named before the '='
// offers "KEY=VALUE" for each of its list values, which the caller then filters by the whole typed
// text.
QStringList Assignments(const QString &optionName, const QString &typed)
{
    const bool counted = optionName == QLatin1String("--next");
    const qsizetype equals = typed.indexOf(QLatin1Char('='));
    QStringList candidates;
    for (const protocol::Setting &key : protocol::WritableSettings()) {
        // --next takes only keys whose counting is Up.
        if (counted && key.counting != protocol::Counting::Up)
            continue;
        const QString name = QLatin1String(key.name);
        if (equals < 0) {
            candidates << name + QLatin1Char('=');
        } else if (typed.left(equals) == name && !counted) {
            for (const QString &value : ListValues(key))
                candidates << name + QLatin1Char('=') + value;
        }
    }
    return candidates;
}

QStringList ValuesOf(const Option &option, const QString &typed, const QStringList &ports)
{
    // The ports come from the caller, which keeps this function pure.
    if (option.name == QLatin1String("--port"))
        return ports;
    if (option.name == QLatin1String("--speed"))
        return protocol::ListTexts(protocol::ListKind::Speed);
    if (option.name == QLatin1String("--parity"))
        return protocol::ListTexts(protocol::ListKind::Parity);
    if (option.name == QLatin1String("--set") || option.name == QLatin1String("--next"))
        return Assignments(option.name, typed);
    // Other options, --check-network among them, offer no values.
    return {};
}

QStringList Starting(const QStringList &candidates, const QString &typed)
{
    QStringList kept;
    for (const QString &candidate : candidates) {
        if (candidate.startsWith(typed))
            kept << candidate;
    }
    return kept;
}

} // namespace

QStringList CompletionCandidates(const QStringList &words, qsizetype current, const QStringList &ports)
{
    const QString typed = words.value(current);
    // Position zero is the command word, --help or --version; below zero, words.value gives an
    // empty text, which every candidate starts with.
    if (current <= 0)
        return Starting(CommandWords() + QStringList{QStringLiteral("--help"), QStringLiteral("--version")}, typed);
    const std::optional<Command> command = CommandOf(words.first());
    if (!command)
        return {};
    // An option's value: "--port COM1" or "--port=COM1".
    const Option *before = FindOption(words.value(current - 1));
    // A value is offered only for an option of this command; any other word falls through to the
    // checks below.
    if (before != nullptr && before->takesValue() && before->commands.contains(*command))
        return Starting(ValuesOf(*before, typed, ports), typed);
    const qsizetype equals = typed.indexOf(QLatin1Char('='));
    // equals > 0 needs a name before the '='. For example, "--set=KE" has equals 5: "KE" is
    // completed as a --set value, and "--set=" is put back in front of each candidate.
    if (typed.startsWith(QLatin1String("--")) && equals > 0) {
        const Option *option = FindOption(typed.left(equals));
        if (option == nullptr || !option->takesValue() || !option->commands.contains(*command))
            return {};
        const QString head = typed.left(equals + 1);
        QStringList candidates;
        for (const QString &value : Starting(ValuesOf(*option, typed.mid(equals + 1), ports), typed.mid(equals + 1)))
            candidates << head + value;
        return candidates;
    }
    // journal's second word is its action, unless an option is being typed.
    if (*command == Command::Journal && current == 1 && !typed.startsWith(QLatin1Char('-')))
        return Starting(JournalActionWords(), typed);
    if (typed.startsWith(QLatin1Char('-'))) {
        QStringList names;
        for (const Option &option : OptionTable()) {
            if (option.commands.contains(*command))
                names << option.name;
        }
        // --help is not in the table, but every command takes it.
        return Starting(names << QStringLiteral("--help"), typed);
    }
    // A plain word here is a file name, which the shell completes.
    return {};
}
