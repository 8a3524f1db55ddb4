/*
 * Turns the program's arguments into CtlOptions or a single error message, and holds the usage and
 * help texts. ParseCommandLine first scans for --help and --version, then takes the command word.
 * It then walks the rest through a Parser, which sends words starting with "--" to option and all
 * others to positional. Parser keeps only the first error. After the walk, --port is required and,
 * for provision, --journal too. Each option is accepted only for the commands it belongs to.
 */
#include "ctl/core/CommandLine.h"

#include "protocol/ListEntries.h"
#include "ctl/core/Printable.h"

#include <cmath>

namespace {

// The longest restart wait that fits the milliseconds of an int, with room to spare.
constexpr double LongestRestartTimeoutS = 86400;
// A converter needs seconds to restart: less cannot be meant.
constexpr double ShortestRestartTimeoutS = 1;

// The state of one parse: arguments are read from index next, which value() also advances when it
// takes a separate value word, and options fills in as each option is accepted.
struct Parser {
    QStringList arguments;
    qsizetype next = 0;
    CtlOptions options;
    // The first failure's text, empty while all goes well; ParseCommandLine's loop stops as soon
    // as it is set.
    QString error;

    // Records text only when no error is held yet, and always returns false so callers can write
    // "return fail(...)".
    bool fail(const QString &text)
    {
        if (error.isEmpty())
            error = text;
        return false;
    }

    // The value of an option given as "--name VALUE" or "--name=VALUE".
    bool value(const QString &name, const QString &inlineValue, bool hasInline, QString &into)
    {
        if (hasInline) {
            into = inlineValue;
            return true;
        }
        // A value-taking option given last fails here. Example: "read --port" ends with "--port
        // needs a value".
        if (next >= arguments.size())
            return fail(QStringLiteral("%1 needs a value").arg(name));
        // The next word is taken whatever it looks like, so in "--port --force" the port is
        // "--force".
        into = arguments[next++];
        return true;
    }

    bool option(const QString &argument);
    bool positional(const QString &argument);
};

// True when command is among commands; a linear search over a short list.
bool Allowed(Command command, std::initializer_list<Command> commands)
{
    for (const Command c : commands) {
        if (c == command)
            return true;
    }
    return false;
}

bool Parser::option(const QString &argument)
{
    // Only the first "=" splits, so "--set=a=b" gives the name "--set" and the value "a=b".
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    const QString name = equals < 0 ? argument : argument.left(equals);
    const QString inlineValue = equals < 0 ? QString() : argument.mid(equals + 1);
    const bool hasInline = equals >= 0;
    const Command c = options.command;
    // These are the commands that talk to a converter; ports is not among them, so every converter
    // option fails there.
    const bool onConverter = Allowed(c, {Command::Detect, Command::Read, Command::Write, Command::Provision});
    const bool writes = Allowed(c, {Command::Write, Command::Provision});
    // Shared by the on/off options. It refuses them outside their commands and with an inline
    // value such as "--json=1", and otherwise stores set. set is false for --no-detect and
    // --no-verify.
    const auto flag = [&](bool allowed, bool &field, bool set) {
        if (!allowed)
            return fail(QStringLiteral("%1 does not belong to this command").arg(name));
        if (hasInline)
            return fail(QStringLiteral("%1 takes no value").arg(name));
        field = set;
        return true;
    };

    if (name == QLatin1String("--port")) {
        if (!onConverter)
            return fail(QStringLiteral("--port does not belong to this command"));
        QString port;
        if (!value(name, inlineValue, hasInline, port))
            return false;
        // A second --port fails for every command but provision. For provision, a repeated value
        // still fails on the next check.
        if (!options.ports.isEmpty() && c != Command::Provision)
            return fail(QStringLiteral("--port may be given once (provision takes several)"));
        if (options.ports.contains(port))
            return fail(QStringLiteral("--port %1 is given twice").arg(port));
        options.ports << port;
        return true;
    }
    if (name == QLatin1String("--speed") || name == QLatin1String("--parity")) {
        if (!onConverter)
            return fail(QStringLiteral("%1 does not belong to this command").arg(name));
        QString text;
        if (!value(name, inlineValue, hasInline, text))
            return false;
        // --speed and --parity share this code: list picks the table to search and the start field
        // that receives the code. A repeated option overwrites that field, so the last one given
        // counts.
        const protocol::ListKind list = name == QLatin1String("--speed") ? protocol::ListKind::Speed : protocol::ListKind::Parity;
        const std::optional<int> code = protocol::CodeOfTextIgnoringCase(list, text);
        if (!code)
            return fail(QStringLiteral("%1 must be one of %2, not \"%3\"")
                            .arg(name, protocol::ListTexts(list).join(QStringLiteral(", ")), Echoed(text)));
        (list == protocol::ListKind::Speed ? options.start.speedCode : options.start.parityCode) = *code;
        return true;
    }
    if (name == QLatin1String("--no-detect"))
        return flag(onConverter, options.detect, false);
    if (name == QLatin1String("--force"))
        return flag(onConverter, options.force, true);
    if (name == QLatin1String("--json"))
        return flag(c == Command::Read, options.json, true);
    if (name == QLatin1String("--no-verify"))
        return flag(c == Command::Write, options.verify, false);
    if (name == QLatin1String("--dry-run"))
        return flag(c == Command::Write, options.dryRun, true);
    // The value goes straight into options.journal; given twice, the later one wins.
    if (name == QLatin1String("--journal")) {
        if (c != Command::Provision)
            return fail(QStringLiteral("--journal belongs to provision"));
        return value(name, inlineValue, hasInline, options.journal);
    }
    if (name == QLatin1String("--next")) {
        if (c != Command::Provision)
            return fail(QStringLiteral("--next belongs to provision"));
        QString sequence;
        if (!value(name, inlineValue, hasInline, sequence))
            return false;
        // The key must have at least one character before "=": "k=1" passes, while "=1" and "k"
        // fail.
        if (sequence.indexOf(QLatin1Char('=')) < 1)
            return fail(QStringLiteral("--next needs KEY=FIRST, not \"%1\"").arg(sequence));
        options.sequences << sequence;
        return true;
    }
    if (name == QLatin1String("--count")) {
        if (c != Command::Provision)
            return fail(QStringLiteral("--count belongs to provision"));
        QString text;
        if (!value(name, inlineValue, hasInline, text))
            return false;
        bool ok = false;
        const int count = text.toInt(&ok);
        // A leading "+" is refused apart from toInt's own check: "0", "-3", "2.5" and "+4" all
        // fail, while "4" passes.
        if (!ok || count < 1 || text.startsWith(QLatin1Char('+')))
            return fail(QStringLiteral("--count must be a whole number above 0, not \"%1\"").arg(text));
        options.count = count;
        return true;
    }
    if (name == QLatin1String("--set")) {
        if (!writes)
            return fail(QStringLiteral("--set belongs to write and provision"));
        QString assignment;
        if (!value(name, inlineValue, hasInline, assignment))
            return false;
        if (assignment.indexOf(QLatin1Char('=')) < 1)
            return fail(QStringLiteral("--set needs KEY=VALUE, not \"%1\"").arg(Echoed(assignment)));
        options.assignments << assignment;
        return true;
    }
    if (name == QLatin1String("--restart-timeout")) {
        if (!writes)
            return fail(QStringLiteral("--restart-timeout belongs to write and provision"));
        QString text;
        if (!value(name, inlineValue, hasInline, text))
            return false;
        bool ok = false;
        const double seconds = text.toDouble(&ok);
        if (!ok || !std::isfinite(seconds) || seconds < ShortestRestartTimeoutS || seconds > LongestRestartTimeoutS)
            return fail(QStringLiteral("--restart-timeout must be a number of seconds from 1 up, not \"%1\"").arg(Echoed(text)));
        // lround rounds to nearest, so 1.0004 s gives 1000 ms; the bound of 86400 s keeps
        // 86,400,000 ms within int.
        options.restartTimeoutMs = int(std::lround(seconds * 1000));
        return true;
    }
    // Any word starting with "--" that matched none of the names above ends here, and the message
    // shows only the part before "=".
    return fail(QStringLiteral("unknown option %1").arg(Echoed(name)));
}

bool Parser::positional(const QString &argument)
{
    // Only write and provision take one positional word, their FILE or TEMPLATE. A second word, or
    // any word for other commands, is unexpected. A lone "-" lands here because it does not start
    // with "--".
    if ((options.command == Command::Write || options.command == Command::Provision) && options.file.isEmpty()) {
        options.file = argument;
        return true;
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

// Maps the first argument to a command; any word not listed gives nullopt and so the "unknown
// command" error.
std::optional<Command> CommandOf(const QString &word)
{
    if (word == QLatin1String("ports"))
        return Command::Ports;
    if (word == QLatin1String("detect"))
        return Command::Detect;
    if (word == QLatin1String("read"))
        return Command::Read;
    if (word == QLatin1String("write"))
        return Command::Write;
    if (word == QLatin1String("provision"))
        return Command::Provision;
    return std::nullopt;
}

} // namespace

ParsedCommandLine ParseCommandLine(const QStringList &arguments)
{
    // --help and --version win wherever they stand, as in most tools.
    for (const QString &argument : arguments) {
        // After "--", "--help" is an ordinary word, so in "write --port P -- --help" it becomes
        // the FILE.
        if (argument == QLatin1String("--"))
            break;
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return Only(Command::Help);
        if (argument == QLatin1String("--version"))
            return Only(Command::Version);
    }
    if (arguments.isEmpty())
        return {{}, QStringLiteral("a command is needed")};
    // The command word must come first: "--port COM5 read" fails as an unknown command.
    const std::optional<Command> command = CommandOf(arguments.first());
    if (!command)
        return {{}, QStringLiteral("unknown command \"%1\"").arg(Echoed(arguments.first()))};

    // next starts at 1, past the command word.
    Parser parser{arguments, 1, {}, {}};
    parser.options.command = *command;
    bool optionsEnded = false;
    // Parsing stops at the first error, so later arguments are never looked at.
    while (parser.next < arguments.size() && parser.error.isEmpty()) {
        const QString &argument = arguments[parser.next++];
        // After "--" every word is positional, so a file named "--x" is given as "write --port P
        // -- --x".
        if (!optionsEnded && argument == QLatin1String("--"))
            optionsEnded = true;
        else if (!optionsEnded && argument.startsWith(QLatin1String("--")))
            parser.option(argument);
        else
            parser.positional(argument);
    }
    // Every parsed command but ports needs at least one --port.
    if (parser.error.isEmpty() && *command != Command::Ports && parser.options.ports.isEmpty())
        parser.fail(QStringLiteral("--port is needed"));
    // Provision also needs --journal; a missing --port is reported before a missing journal.
    if (parser.error.isEmpty() && *command == Command::Provision && parser.options.journal.isEmpty())
        parser.fail(QStringLiteral("--journal is needed"));
    // error is empty exactly when the parse succeeded; otherwise options hold only what was
    // accepted before the failure.
    return {parser.options, parser.error};
}

// The usage lines alone; HelpText places them after its opening sentence.
QString UsageText()
{
    return QStringLiteral(
        "Usage:\n"
        "  vx3915-ctl ports\n"
        "  vx3915-ctl detect --port PORT [--force]\n"
        "  vx3915-ctl read   --port PORT [--json] [--force]\n"
        "  vx3915-ctl write  --port PORT [FILE|-] [--set KEY=VALUE]... [--no-verify] [--force] [--dry-run]\n"
        "                    [--restart-timeout SECONDS]\n"
        "  vx3915-ctl provision --port PORT [--port PORT]... --journal FILE [TEMPLATE|-]\n"
        "                    [--set KEY=VALUE]... [--next KEY=FIRST]... [--count N]\n"
        "                    [--speed S] [--parity P] [--restart-timeout SECONDS]\n"
        "  vx3915-ctl --help | --version\n");
}

// One sentence, then UsageText, then commands, options, keys and exit statuses. The exit status
// numbers in this text are written out, not taken from the ExitStatus values.
QString HelpText()
{
    return QStringLiteral("Sets up a Velto VX-3915 serial-to-Ethernet converter over its serial line.\n\n")
           + UsageText()
           + QStringLiteral(
               "\n"
               "Commands:\n"
               "  ports    List the present serial ports: COM name, device, adapter, and\n"
               "           \"no permission\" or \"busy\" where that applies.\n"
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
               "\n"
               "Options:\n"
               "  --port PORT              COMn (as in the window; $VX3915_DEVICE_DIR/comN when\n"
               "                           set) or a device path.\n"
               "  --speed BPS              Host link speed to try first (9600).\n"
               "  --parity None|Even|Odd   Host link parity to try first (None).\n"
               "  --no-detect              Do not try the other speeds and parities.\n"
               "  --force                  Go on although another program has the port open;\n"
               "                           write: send even when nothing changes.\n"
               "  --json                   read: print one JSON object.\n"
               "  --set KEY=VALUE          write: set one key; mac=now makes a MAC from the clock.\n"
               "  --no-verify              write: do not read back and compare after the restart.\n"
               "  --dry-run                write: read, check and show the changes; send nothing.\n"
               "  --restart-timeout S      write, provision: wait this long for the restart (30).\n"
               "  --journal FILE           provision: the JSON Lines journal (appended, never cut).\n"
               "  --next KEY=FIRST         provision: FIRST for the first unit, then the next value\n"
               "                           (converter_ip, server_ip, gateway, mac, local_port,\n"
               "                           server_port); goes on after the journal's highest.\n"
               "  --count N                provision: stop after N units are done.\n"
               "  --help, --version\n"
               "\n"
               "Keys: converter_ip, gateway, subnet_mask, server_ip (dotted IPv4), local_port,\n"
               "server_port, reset_minutes (numbers), mac (XX-XX-XX-XX-XX-XX), protocol (UDP,\n"
               "TCP), baud_rate (1200 ... 115200), parity (None, Even, Odd), client_mode (true,\n"
               "false); read-only: device_id, debug, server_ip2.\n"
               "\n"
               "Exit status: 0 done, 1 usage error, 2 refused input (nothing sent), 3 the port\n"
               "cannot be opened, 4 verification found differences, 5 no converter answered,\n"
               "6 the link was lost, 130 interrupted (the last message gives the converter's\n"
               "state).\n"
               "\n"
               "Results go to standard output; progress and messages to standard error.\n"
               "See vx3915-ctl(1).\n");
}
