/*
 * Builds the help texts from three sources: fixed paragraphs, the option table and the settings
 * table. HelpText joins the synopsis, the command paragraphs, the option lines from OptionLines
 * and the keys paragraph from KeysParagraph. CommandHelpText cuts one command's synopsis and
 * paragraph back out of UsageText and HelpText with Block. Both texts must therefore keep their
 * layout: a command's line is indented by two spaces, and its continuation lines are indented
 * deeper.
 */
#include "ctl/cli/HelpText.h"

#include "ctl/cli/OptionTable.h"
#include "protocol/ListEntries.h"
#include "protocol/SettingValues.h"
#include "protocol/SettingsTable.h"
#include "protocol/Wording.h"

#include <QList>

#include <algorithm>
#include <optional>

namespace {

// Where an option's words start, and how wide their column is: as the options were laid out
// before they came from a table.
constexpr qsizetype OptionWordsColumn = 27;
constexpr qsizetype OptionWordsWidth = 56;
// The width the paragraph of keys is wrapped to, a terminal's.
constexpr qsizetype HelpWidth = 80;

// Every option, or (for one command) that command's options without naming their commands.
QString OptionLines(std::optional<Command> only = std::nullopt)
{
    QString lines;
    for (const Option &option : OptionTable()) {
        // For a single command's help, options of other commands are left out.
        if (only && !option.commands.contains(*only))
            continue;
        // An optional value is glued to the name, as in "--check-network[=S]", because it can only
        // be given after '='.
        const QString gap = option.valueIsOptional() ? QString() : QStringLiteral(" ");
        const QString head = option.takesValue() ? option.name + gap + option.placeholder : option.name;
        // Options that belong to neither all converter commands nor all port commands get their
        // commands' words in front, such as "write, provision: ". This happens only in the full
        // help, where commands are mixed.
        const QString commands = option.namesItsCommands() && !only
                                     ? option.commands.words().join(QStringLiteral(", ")) + QStringLiteral(": ")
                                     : QString();
        // The commands' words are wrapped with the help, so they take room on the first line.
        const QStringList words = WrappedLines(commands + option.help, OptionWordsWidth);
        // The layout is two spaces, the head padded to 27 - 3 = 24 columns, then one space, so the
        // words start at column 27. leftJustified does not cut a longer head; it pushes that
        // head's words to the right.
        lines += QStringLiteral("  ") + head.leftJustified(OptionWordsColumn - 3) + QLatin1Char(' ') + words.first()
                 + QLatin1Char('\n');
        // Continuation lines start at the same column 27 as the first line's words.
        for (const QString &line : words.mid(1))
            lines += QString(OptionWordsColumn, QLatin1Char(' ')) + line + QLatin1Char('\n');
    }
    return lines;
}

// How the keys of a kind are written, after their names.
QString KindWords(const protocol::Setting &setting)
{
    using protocol::ListKind;
    // Each kind's words are shown in parentheses after its group of keys.
    switch (setting.kind) {
    case protocol::ValueKind::Address: return QStringLiteral("dotted IPv4");
    case protocol::ValueKind::Number: return QStringLiteral("numbers");
    case protocol::ValueKind::Mac: return QStringLiteral("XX-XX-XX-XX-XX-XX");
    case protocol::ValueKind::Protocol: return protocol::ListTexts(ListKind::Protocol).join(QStringLiteral(", "));
    case protocol::ValueKind::Speed: {
        const QStringList speeds = protocol::ListTexts(ListKind::Speed);
        // The speeds are shown as a range from the first to the last, not one by one.
        return speeds.first() + QStringLiteral(" ... ") + speeds.last();
    }
    case protocol::ValueKind::Parity: return protocol::ListTexts(ListKind::Parity).join(QStringLiteral(", "));
    case protocol::ValueKind::Flag:
        // A flag's two words come from the setting's own texts for true and then false, so each
        // flag shows the words it writes.
        return protocol::PlainTextOf(setting, {setting.field, QString(), true}) + QStringLiteral(", ")
               + protocol::PlainTextOf(setting, {setting.field, QString(), false});
    case protocol::ValueKind::Text: break;
    }
    return QStringLiteral("text");
}

// The writable keys by kind, the kinds in the order of ValueKind and the keys of each in
// table order, then the read-only keys.
QString KeysParagraph()
{
    // Pointers are sorted, so the sort moves no settings.
    QList<const protocol::Setting *> writable;
    QStringList readOnly;
    for (const protocol::Setting &setting : protocol::Settings()) {
        if (setting.writable)
            writable << &setting;
        else
            readOnly << QLatin1String(setting.name);
    }
    // stable_sort groups by kind but keeps table order among keys of the same kind.
    std::stable_sort(writable.begin(), writable.end(),
                     [](const protocol::Setting *a, const protocol::Setting *b) { return a->kind < b->kind; });
    QStringList groups;
    // Each pass takes the run of one kind that starts at first. With sorted kinds A, A, B, the
    // groups are "a1, a2 (A's words)" and then "b1 (B's words)". first jumps to end, so each key
    // lands in exactly one group.
    for (qsizetype first = 0; first < writable.size();) {
        qsizetype end = first;
        QStringList names;
        while (end < writable.size() && writable[end]->kind == writable[first]->kind)
            names << QLatin1String(writable[end++]->name);
        groups << names.join(QStringLiteral(", ")) + QStringLiteral(" (") + KindWords(*writable[first])
                      + QLatin1Char(')');
        first = end;
    }
    const QString text = QStringLiteral("Keys: %1; read-only: %2.")
                             .arg(groups.join(QStringLiteral(", ")), readOnly.join(QStringLiteral(", ")));
    // The paragraph is wrapped to HelpWidth and ends with a newline, like the option lines.
    return WrappedLines(text, HelpWidth).join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

QString UsageText()
{
    // Block finds a command here by the line "  vx3915-ctl WORD", either alone or followed by a
    // space. Deeper-indented lines continue that command, so new lines must keep this shape.
    return QStringLiteral(
        "Usage:\n"
        "  vx3915-ctl ports\n"
        "  vx3915-ctl detect --port PORT [--force]\n"
        "  vx3915-ctl read   --port PORT [--json] [--force]\n"
        "  vx3915-ctl write  --port PORT [FILE|-] [--set KEY=VALUE]... [--no-verify] [--force] [--dry-run]\n"
        "                    [--restart-timeout SECONDS] [--check-network[=SECONDS]]\n"
        "  vx3915-ctl provision --port PORT [--port PORT]... --journal FILE|DATABASE [TEMPLATE|-]\n"
        "                    [--set KEY=VALUE]... [--next KEY=FIRST]... [--count N] [--again]\n"
        "                    [--speed S] [--parity P] [--restart-timeout SECONDS] [--bench NAME] [--quiet]\n"
        "                    [--check-network[=SECONDS]] [--events FILE|-]\n"
        "  vx3915-ctl journal export JOURNAL [--csv]\n"
        "  vx3915-ctl journal summary JOURNAL\n"
        "  vx3915-ctl journal import FILE DATABASE\n"
        "  vx3915-ctl udev-rule --port PORT [--name NAME]\n"
        "  vx3915-ctl --help | --version\n");
}

QString HelpText()
{
    // CommandHelpText reads the Commands paragraph too: each command's line starts with two
    // spaces, its word and a space, and its continuation lines are indented by more than two
    // spaces.
    return QStringLiteral("Sets up a Velto VX-3915 serial-to-Ethernet converter over its serial line.\n\n")
           + UsageText()
           + QStringLiteral(
               "\n"
               "Commands:\n"
               "  ports    List the present serial ports: COM name, device, adapter, and\n"
               "           \"no permission\" or \"busy\" where that applies; under each, its\n"
               "           stable names, USB ids and the programs that have it open.\n"
               "  detect   Connect and print the speed and parity that answered.\n"
               "  read     Print the converter's settings, one \"key: value\" line each,\n"
               "           or with --json one JSON object.\n"
               "  write    Read the settings, apply FILE's keys (\"-\": standard input) and each\n"
               "           --set over them, check every value, send them and RESET, wait\n"
               "           for the restart, then read back and compare. Prints each change\n"
               "           as \"key: old -> new\"; a write that changes nothing sends nothing.\n"
               "  provision  Set up unit after unit on each --port: wait for a unit, read it,\n"
               "           reserve its own values in the journal, write TEMPLATE's keys, --set\n"
               "           and --next over them as write does, verify, and journal the result.\n"
               "  udev-rule  Print a udev rule for the USB adapter on --port: no ModemManager,\n"
               "           access for the seated user, and the link /dev/vx3915/NAME.\n"
               "  journal  export: one row per unit (JSON Lines, or CSV); summary: the shift's\n"
               "           account; import: move a file journal into a database.\n"
               "\n"
               "Options:\n")
           + OptionLines() + QStringLiteral("  --help, --version\n") + QLatin1Char('\n') + KeysParagraph()
           + QStringLiteral(
               "\n"
               "Exit status: 0 done, 1 usage error, 2 refused input (nothing sent), 3 the port\n"
               "cannot be opened, 4 verification found differences, 5 no converter answered,\n"
               "6 the link was lost, 7 the unit did not pass the network check (--check-network),\n"
               "8 provision's journal could not be written (what it could\n"
               "not record is on standard error), 130 interrupted (the last message gives the\n"
               "converter's state).\n"
               "\n"
               "Results go to standard output; progress and messages to standard error.\n"
               "See vx3915-ctl(1).\n");
}

namespace {

// The line of `text` that is `start` or begins with it and a space, with the lines after it
// that are indented deeper than `indent`.
QString Block(const QString &text, const QString &start, qsizetype indent)
{
    QString block;
    bool inside = false;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // The whitespace that trimmed() cuts is taken as the line's indent.
        const qsizetype spaces = line.size() - QStringView(line).trimmed().size();
        // A command with several usage lines (journal's actions) goes on through all of them.
        const bool starts = line == start || line.startsWith(start + QLatin1Char(' '));
        // Once inside, a blank line or a line indented by no more than `indent` ends the block,
        // unless it starts the same command again. That is how journal's three usage lines stay
        // together.
        if (inside && !starts && (line.trimmed().isEmpty() || spaces <= indent))
            break;
        inside = inside || starts;
        if (inside)
            block += line + QLatin1Char('\n');
    }
    return block;
}

} // namespace

QString CommandHelpText(Command command)
{
    const QString word = CommandWord(command);
    // For write, Block gives "  write    Read the settings..." and its continuation lines.
    // simplified() joins them into "write Read the settings ...", and mid(5) with trimmed() drops
    // the word, leaving only the paragraph to rewrap.
    const QString about = Block(HelpText(), QStringLiteral("  ") + word, 2).simplified().mid(word.size()).trimmed();
    // "  vx3915-ctl ports" matches a whole line, "  vx3915-ctl read   --port ..." matches by its
    // following space, and journal gets all three of its lines.
    QString help = QStringLiteral("Usage:\n") + Block(UsageText(), QStringLiteral("  vx3915-ctl ") + word, 2)
                   + QLatin1Char('\n');
    // Wrapped two columns narrower than HelpWidth, to make room for the two-space indent.
    for (const QString &line : WrappedLines(about, HelpWidth - 2))
        help += QStringLiteral("  ") + line + QLatin1Char('\n');
    help += QStringLiteral("\nOptions:\n") + OptionLines(command) + QStringLiteral("  --help\n");
    // Only the commands that take --set get the keys paragraph; this relies on --set being in the
    // table.
    if (FindOption(QStringLiteral("--set"))->commands.contains(command))
        help += QLatin1Char('\n') + KeysParagraph();
    return help + QStringLiteral("\nSee vx3915-ctl --help and vx3915-ctl(1).\n");
}
