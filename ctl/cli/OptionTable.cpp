/*
 * Defines the command line's options as one table that both the parser and the help read. Each row
 * gives an option's name, its commands, its placeholder, its help words and a Take function that
 * checks the value and stores it in CtlOptions. Every Take function returns an empty text when it
 * takes the value and the usage error otherwise, and it writes to the options only after the value
 * has passed its checks. OptionTable builds the table once, and FindOption looks options up by
 * exact name.
 */
#include "ctl/cli/OptionTable.h"

#include "converter/Defaults.h"
#include "ctl/cli/UdevRule.h"
#include "journal/NextValue.h"
#include "netcheck/NetworkPlan.h"
#include "protocol/ListEntries.h"
#include "serial/HostSettings.h"
#include "serial/Printable.h"

#include <array>
#include <cmath>

namespace {

// The longest restart wait that fits the milliseconds of an int, with room to spare.
constexpr double LongestRestartTimeoutS = 86400;
// A converter needs seconds to restart: less cannot be meant.
constexpr double ShortestRestartTimeoutS = 1;

// This reads options.command, so the command must already be set when --port is taken. Every
// command but provision refuses a second --port, and provision refuses the same text twice. Ports
// are compared as the texts are written.
QString TakePort(CtlOptions &options, const QString &name, const QString &port)
{
    if (!options.ports.isEmpty() && options.command != Command::Provision)
        return QStringLiteral("%1 may be given once (provision takes several)").arg(name);
    if (options.ports.contains(port))
        return QStringLiteral("%1 %2 is given twice").arg(name, port);
    options.ports << port;
    return {};
}

QString TakeListEntry(protocol::ListKind list, int &code, const QString &name, const QString &text)
{
    // Case is ignored in the match. On failure the code is left untouched, and the message lists
    // every accepted text.
    const std::optional<int> found = protocol::CodeOfTextIgnoringCase(list, text);
    if (!found)
        return QStringLiteral("%1 must be one of %2, not \"%3\"")
            .arg(name, protocol::ListTexts(list).join(QStringLiteral(", ")), Echoed(text));
    code = *found;
    return {};
}

QString TakeSpeed(CtlOptions &options, const QString &name, const QString &text)
{
    return TakeListEntry(protocol::ListKind::Speed, options.start.speedCode, name, text);
}

QString TakeParity(CtlOptions &options, const QString &name, const QString &text)
{
    return TakeListEntry(protocol::ListKind::Parity, options.start.parityCode, name, text);
}

QString TakeAssignment(CtlOptions &options, const QString &name, const QString &assignment)
{
    // indexOf below 1 refuses a text without '=' (-1) and one that starts with it (0), so the key
    // is never empty; the value may be, as "KEY=" passes.
    if (assignment.indexOf(QLatin1Char('=')) < 1)
        return QStringLiteral("%1 needs KEY=VALUE, not \"%2\"").arg(name, Echoed(assignment));
    options.assignments << assignment;
    return {};
}

QString TakeRestartTimeout(CtlOptions &options, const QString &name, const QString &text)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    // "2.5" gives 2500 ms. The top, 86400 s, gives 86,400,000 ms, far below an int's
    // 2,147,483,647. isfinite refuses infinity and NaN should the conversion yield them.
    if (!ok || !std::isfinite(seconds) || seconds < ShortestRestartTimeoutS || seconds > LongestRestartTimeoutS)
        return QStringLiteral("%1 must be a number of seconds from %2 up, not \"%3\"")
            .arg(name, QString::number(ShortestRestartTimeoutS), Echoed(text));
    // lround goes to the nearest millisecond, with halves rounded away from zero.
    options.restartTimeoutMs = int(std::lround(seconds * 1000));
    return {};
}

QString TakeJournal(CtlOptions &options, const QString &, const QString &file)
{
    // Any text is taken here, an empty one included.
    options.journal = file;
    return {};
}

QString TakeBench(CtlOptions &options, const QString &name, const QString &bench)
{
    // A name of only spaces is refused, but an accepted name is stored untrimmed.
    if (bench.trimmed().isEmpty())
        return QStringLiteral("%1 needs a name").arg(name);
    options.bench = bench;
    return {};
}

QString TakeSequence(CtlOptions &options, const QString &name, const QString &sequence)
{
    // This is the same '=' rule as TakeAssignment; neither KEY nor FIRST is checked here.
    if (sequence.indexOf(QLatin1Char('=')) < 1)
        return QStringLiteral("%1 needs KEY=FIRST, not \"%2\"").arg(name, sequence);
    options.sequences << sequence;
    return {};
}

QString TakeCount(CtlOptions &options, const QString &name, const QString &text)
{
    bool ok = false;
    const int count = text.toInt(&ok);
    // count < 1 refuses 0 and negatives, so the "until interrupted" 0 can only come from leaving
    // --count out. The '+' test refuses "+3", which toInt alone takes.
    if (!ok || count < 1 || text.startsWith(QLatin1Char('+')))
        return QStringLiteral("%1 must be a whole number above 0, not \"%2\"").arg(name, text);
    options.count = count;
    return {};
}

QString TakeLinkName(CtlOptions &options, const QString &, const QString &name)
{
    // The refusal is UdevLinkNameProblem's text, followed by the echoed name.
    if (const QString problem = UdevLinkNameProblem(name); !problem.isEmpty())
        return problem + QStringLiteral(", not \"%1\"").arg(Echoed(name));
    options.name = name;
    return {};
}

// The options without a value.
QString TakeNoDetect(CtlOptions &options, const QString &, const QString &)
{
    // The options without a value are called with an empty value; each only sets its flag.
    options.detect = false;
    return {};
}

QString TakeForce(CtlOptions &options, const QString &, const QString &)
{
    options.force = true;
    return {};
}

QString TakeJson(CtlOptions &options, const QString &, const QString &)
{
    options.json = true;
    return {};
}

QString TakeAgain(CtlOptions &options, const QString &, const QString &)
{
    options.again = true;
    return {};
}

QString TakeNoVerify(CtlOptions &options, const QString &, const QString &)
{
    options.verify = false;
    return {};
}

QString TakeCsv(CtlOptions &options, const QString &, const QString &)
{
    options.csv = true;
    return {};
}

QString TakeEvents(CtlOptions &options, const QString &name, const QString &file)
{
    // "--events=" reaches this point with an empty value and is refused.
    if (file.isEmpty())
        return QStringLiteral("%1 needs a file, or - for standard output").arg(name);
    options.events = file;
    return {};
}

QString TakeQuiet(CtlOptions &options, const QString &, const QString &)
{
    options.quiet = true;
    return {};
}

QString TakeDryRun(CtlOptions &options, const QString &, const QString &)
{
    options.dryRun = true;
    return {};
}

// The longest network check that fits the milliseconds of an int twice, with room to spare.
constexpr double LongestNetworkCheckS = 3600;

QString TakeCheckNetwork(CtlOptions &options, const QString &name, const QString &text)
{
    // An empty value is the bare --check-network, which takes the default time.
    if (text.isEmpty()) {
        options.checkNetworkMs = DefaultNetworkCheckMs;
        return {};
    }
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    // The lower bound is the same 1 s as the restart timeout. 3600 s gives 3,600,000 ms, and twice
    // that, for the connection and then the data, is 7,200,000 ms, still far within an int.
    if (!ok || !std::isfinite(seconds) || seconds < ShortestRestartTimeoutS || seconds > LongestNetworkCheckS)
        return QStringLiteral("%1 must be a number of seconds from %2 to %3, not \"%4\"")
            .arg(name, QString::number(ShortestRestartTimeoutS), QString::number(LongestNetworkCheckS), Echoed(text));
    // As with the restart timeout, the value is rounded to the nearest millisecond.
    options.checkNetworkMs = int(std::lround(seconds * 1000));
    return {};
}

std::array<Option, 20> MakeTable()
{
    using protocol::ListKind;
    // The 'g' format shows whole seconds without decimals; a default of 2500 ms would show as
    // "2.5".
    const QString seconds = QString::number(DefaultRestartTimeoutMs / 1000.0);
    // The rows' order is --help's order. The array size of 20 must equal the number of rows, and
    // OptionTable's static array repeats that size.
    return {{
        {QStringLiteral("--port"), PortCommands, QStringLiteral("PORT"),
            QStringLiteral("COMn (as in the window; $VX3915_DEVICE_DIR/comN when set) or a device path, such as "
                           "/dev/serial/by-id/..."),
            TakePort},
        {QStringLiteral("--speed"), ConverterCommands, QStringLiteral("BPS"),
            QStringLiteral("Host link speed to try first (%1).")
                .arg(protocol::TextOfCode(ListKind::Speed, FactorySpeedCode())),
            TakeSpeed},
        {QStringLiteral("--parity"), ConverterCommands, protocol::ListTexts(ListKind::Parity).join(QLatin1Char('|')),
            QStringLiteral("Host link parity to try first (%1).")
                .arg(protocol::TextOfCode(ListKind::Parity, FactoryParityCode())),
            TakeParity},
        {QStringLiteral("--no-detect"), ConverterCommands, QString(),
            QStringLiteral("Do not try the other speeds and parities."), TakeNoDetect},
        {QStringLiteral("--force"), ConverterCommands, QString(),
            QStringLiteral("Go on although another program has the port open;\nwrite: send even when nothing changes."),
            TakeForce},
        {QStringLiteral("--json"), {Command::Read}, QString(), QStringLiteral("print one JSON object."), TakeJson},
        {QStringLiteral("--set"), {Command::Write, Command::Provision}, QStringLiteral("KEY=VALUE"),
            QStringLiteral("set one key;\nmac=now makes a MAC from the clock."), TakeAssignment},
        {QStringLiteral("--no-verify"), {Command::Write}, QString(),
            QStringLiteral("do not read back and compare after the restart."), TakeNoVerify},
        {QStringLiteral("--dry-run"), {Command::Write}, QString(),
            QStringLiteral("read, check and show the changes; send nothing."), TakeDryRun},
        {QStringLiteral("--restart-timeout"), {Command::Write, Command::Provision}, QStringLiteral("S"),
            QStringLiteral("wait this long for the restart (%1).").arg(seconds), TakeRestartTimeout},
        {QStringLiteral("--journal"), {Command::Provision}, QStringLiteral("FILE|DATABASE"),
            QStringLiteral("the JSON Lines journal (appended, never cut), or a PostgreSQL\n"
                           "connection (postgresql://..., host=... dbname=...) that several benches share."),
            TakeJournal},
        {QStringLiteral("--bench"), {Command::Provision}, QStringLiteral("NAME"),
            QStringLiteral("the bench's name in the journal (the host name)."), TakeBench},
        {QStringLiteral("--next"), {Command::Provision}, QStringLiteral("KEY=FIRST"),
            QStringLiteral("FIRST for the first unit, then the next value (%1); goes on after the highest its "
                           "sequences gave in the journal, past every value taken.")
                .arg(CountedKeys().join(QStringLiteral(", "))),
            TakeSequence},
        {QStringLiteral("--count"), {Command::Provision}, QStringLiteral("N"),
            QStringLiteral("stop after N units are done."), TakeCount},
        {QStringLiteral("--again"), {Command::Provision}, QString(),
            QStringLiteral("write a unit again that the journal records as done\n(it reports that unit's device id and values)."),
            TakeAgain},
        {QStringLiteral("--check-network"), {Command::Write, Command::Provision}, QStringLiteral("[=S]"),
            QStringLiteral("after the write, check that the unit carries data both ways at its new address: "
                           "S seconds for the connection (%1) and as long again for the data.")
                .arg(DefaultNetworkCheckMs / 1000),
            TakeCheckNetwork},
        {QStringLiteral("--quiet"), {Command::Provision}, QString(),
            QStringLiteral("no port states (on a terminal: no live view), only the summary\nand what else must be said."),
            TakeQuiet},
        {QStringLiteral("--events"), {Command::Provision}, QStringLiteral("FILE|-"),
            QStringLiteral("each change of a port's state as a JSON object on a line of its own, appended to\n"
                           "FILE as it happens (-: standard output, and the summary goes to standard error)."),
            TakeEvents},
        {QStringLiteral("--csv"), {Command::Journal}, QString(),
            QStringLiteral("export: CSV (RFC 4180) instead of JSON Lines."), TakeCsv},
        {QStringLiteral("--name"), {Command::UdevRule}, QStringLiteral("NAME"),
            QStringLiteral("the link /dev/%1/NAME (the port's name in lower case).").arg(UdevLinkFolder), TakeLinkName},
    }};
}

} // namespace

QStringList CommandSet::words() const
{
    QStringList words;
    // The walk goes from the lowest bit of bits_, and a set bit n stands for Command(n), so the
    // words come in Command's order: write's bit 3 comes before provision's bit 4.
    for (unsigned bit = 0; bit < 8 * sizeof bits_; ++bit) {
        if ((bits_ >> bit) & 1u)
            words << CommandWord(Command(bit));
    }
    return words;
}

std::span<const Option> OptionTable()
{
    // The table is built on the first call only, because a function-local static is initialised
    // once. The span and FindOption's pointers stay valid for the rest of the program.
    static const std::array<Option, 20> table = MakeTable();
    return table;
}

const Option *FindOption(const QString &name)
{
    // The match is exact and case-sensitive, so a "--name=VALUE" word must be cut at its '='
    // first, as CompletionCandidates does.
    for (const Option &option : OptionTable()) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}
