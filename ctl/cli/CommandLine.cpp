/*
 * Turns the arguments after the program name into a Command with its CtlOptions, or an error text.
 * A first scan looks for --help, -h and --version up to "--". Otherwise the first argument must be
 * a command word, and a Parser walks the rest: "--" options go to the option table and other words
 * fill the command's positional slots. Only the first failure is kept, and it stops the walk.
 * Checks that need the whole line (journal's arguments, --port, --journal, conflicting options)
 * run at the end.
 */
#include "ctl/cli/CommandLine.h"

#include "ctl/cli/OptionTable.h"
#include "protocol/Wording.h"
#include "serial/Printable.h"

#include <optional>

namespace {

struct CommandWordRow {
    Command command;
    const char *word;
};

// Command words with their enum values. This one table serves lookups in both directions and the
// list of words.
constexpr CommandWordRow commandWords[] = {
    {Command::Ports, "ports"},
    {Command::Detect, "detect"},
    {Command::Read, "read"},
    {Command::Write, "write"},
    {Command::Provision, "provision"},
    {Command::UdevRule, "udev-rule"},
    {Command::Journal, "journal"},
};

// journal's actions and how many paths or connections each takes.
struct JournalActionRow {
    const char *word;
    int arguments;
    const char *usage;
};
// arguments is how many positionals must follow the action word; usage is printed when fewer came.
constexpr JournalActionRow journalActions[] = {
    {"export", 1, "journal export JOURNAL [--csv]"},
    {"summary", 1, "journal summary JOURNAL"},
    {"import", 2, "journal import FILE DATABASE"},
};

const JournalActionRow *JournalActionOf(const QString &word)
{
    for (const JournalActionRow &row : journalActions) {
        if (word == QLatin1String(row.word))
            return &row;
    }
    return nullptr;
}

// next indexes the next unread argument. option() shares it and advances it when taking the value
// of "--name VALUE".
struct Parser {
    QStringList arguments;
    qsizetype next = 0;
    CtlOptions options;
    QString error;

    // Only the first error is kept, so a later failure never hides the one that stopped parsing.
    // It returns false so callers can write return fail(...).
    bool fail(const QString &text)
    {
        if (error.isEmpty())
            error = text;
        return false;
    }

    bool option(const QString &argument);
    bool positional(const QString &argument);
};

// An option as "--name", "--name VALUE" or "--name=VALUE", checked by its row of the table.
bool Parser::option(const QString &argument)
{
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    const QString name = equals < 0 ? argument : argument.left(equals);
    // The lookup uses the part before '=', so "--port=COM3" finds --port.
    const Option *option = FindOption(name);
    if (option == nullptr)
        return fail(QStringLiteral("unknown option %1").arg(Echoed(name)));
    // An option this command does not take is refused. When its row names its commands, the
    // message lists them.
    if (!option->commands.contains(options.command)) {
        if (option->namesItsCommands())
            return fail(QStringLiteral("%1 belongs to %2").arg(name, JoinedWithAnd(option->commands.words())));
        return fail(QStringLiteral("%1 does not belong to this command").arg(name));
    }
    QString value;
    if (!option->takesValue()) {
        if (equals >= 0)
            return fail(QStringLiteral("%1 takes no value").arg(name));
    } else if (equals >= 0) {
        value = argument.mid(equals + 1);
        // After '=' the value is whatever follows, even empty, except that an option whose value
        // is optional refuses "--name=".
        if (option->valueIsOptional() && value.isEmpty())
            return fail(QStringLiteral("%1= needs a value").arg(name));
    } else if (option->valueIsOptional()) {
        // Its value only ever follows "=": the next argument is not taken.
    } else if (next < arguments.size()) {
        // A required value is the next argument, whatever it looks like, so "--port --json" takes
        // "--json" as the port.
        value = arguments[next++];
    } else {
        return fail(QStringLiteral("%1 needs a value").arg(name));
    }
    // apply stores the value in options and returns a problem text, or an empty one.
    const QString problem = option->apply(options, name, value);
    return problem.isEmpty() || fail(problem);
}

bool Parser::positional(const QString &argument)
{
    // For write and provision the first positional is FILE; any later positional is unexpected.
    if ((options.command == Command::Write || options.command == Command::Provision) && options.file.isEmpty()) {
        options.file = argument;
        return true;
    }
    if (options.command == Command::Journal) {
        if (options.journalAction.isEmpty()) {
            if (JournalActionOf(argument) == nullptr)
                return fail(QStringLiteral("journal takes export, summary or import, not \"%1\"").arg(Echoed(argument)));
            options.journalAction = argument;
            return true;
        }
        // row is not null here, because journalAction was set only after JournalActionOf accepted
        // it.
        const JournalActionRow *row = JournalActionOf(options.journalAction);
        // For example, import takes two: "journal import A B" fills both slots, and a third
        // argument is unexpected.
        if (options.journalArguments.size() < row->arguments) {
            options.journalArguments << argument;
            return true;
        }
    }
    return fail(QStringLiteral("unexpected argument \"%1\"").arg(Echoed(argument)));
}

// A result with only the command set and no error, used for --help and --version.
ParsedCommandLine Only(Command command)
{
    ParsedCommandLine parsed;
    parsed.options.command = command;
    return parsed;
}


} // namespace

QString CommandWord(Command command)
{
    for (const CommandWordRow &row : commandWords) {
        if (row.command == command)
            return QLatin1String(row.word);
    }
    return QString();
}

std::optional<Command> CommandOf(const QString &word)
{
    for (const CommandWordRow &row : commandWords) {
        if (word == QLatin1String(row.word))
            return row.command;
    }
    return std::nullopt;
}

QStringList JournalActionWords()
{
    QStringList words;
    for (const JournalActionRow &row : journalActions)
        words << QLatin1String(row.word);
    return words;
}

QStringList CommandWords()
{
    QStringList words;
    for (const CommandWordRow &row : commandWords)
        words << QLatin1String(row.word);
    return words;
}

ParsedCommandLine ParseCommandLine(const QStringList &arguments)
{
    // --help and --version win wherever they stand, as in most tools; after a command, --help
    // is that command's.
    for (const QString &argument : arguments) {
        // The scan stops at "--", so a "--help" after it is left to be a positional.
        if (argument == QLatin1String("--"))
            break;
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            ParsedCommandLine help = Only(Command::Help);
            // The first argument picks whose help is shown. "read --help" gives read's help, while
            // "--help read" or an unknown first word gives the general help.
            help.options.helpFor = CommandOf(arguments.first()).value_or(Command::Help);
            return help;
        }
        if (argument == QLatin1String("--version"))
            return Only(Command::Version);
    }
    if (arguments.isEmpty())
        return {{}, QStringLiteral("a command is needed")};
    const std::optional<Command> command = CommandOf(arguments.first());
    if (!command)
        return {{}, QStringLiteral("unknown command \"%1\"").arg(Echoed(arguments.first()))};

    Parser parser{arguments, 1, {}, {}};
    parser.options.command = *command;
    bool optionsEnded = false;
    while (parser.next < arguments.size() && parser.error.isEmpty()) {
        const QString &argument = arguments[parser.next++];
        // After "--" every argument is positional, even one starting with "--". A single-dash word
        // such as "-x" is always positional.
        if (!optionsEnded && argument == QLatin1String("--"))
            optionsEnded = true;
        else if (!optionsEnded && argument.startsWith(QLatin1String("--")))
            parser.option(argument);
        else
            parser.positional(argument);
    }
    // journal does not need --port, so its checks return here, before the --port check.
    if (parser.error.isEmpty() && *command == Command::Journal) {
        const JournalActionRow *row = JournalActionOf(parser.options.journalAction);
        // An action with too few arguments prints its usage. --csv is checked here, once the
        // action is known.
        if (row == nullptr)
            parser.fail(QStringLiteral("journal needs export, summary or import"));
        else if (parser.options.journalArguments.size() < row->arguments)
            parser.fail(QStringLiteral("usage: vx3915-ctl %1").arg(QLatin1String(row->usage)));
        else if (parser.options.csv && parser.options.journalAction != QLatin1String("export"))
            parser.fail(QStringLiteral("--csv belongs to journal export"));
        return {parser.options, parser.error};
    }
    // Every command except ports and journal needs at least one --port.
    if (parser.error.isEmpty() && *command != Command::Ports && parser.options.ports.isEmpty())
        parser.fail(QStringLiteral("--port is needed"));
    if (parser.error.isEmpty() && *command == Command::Provision && parser.options.journal.isEmpty())
        parser.fail(QStringLiteral("--journal is needed"));
    // --dry-run is refused only together with a positive --check-network; a value of 0 may go with
    // it.
    if (parser.error.isEmpty() && parser.options.dryRun && parser.options.checkNetworkMs > 0)
        parser.fail(QStringLiteral("--dry-run and --check-network cannot go together: a dry run sends nothing"));
    return {parser.options, parser.error};
}
