/*
 * Checks the command-line parser and its help text against the tables they are built from. The
 * table-driven rows feed ParseCommandLine and compare the exact error string. valuesTaken and
 * defaults inspect the CtlOptions of a successful parse. The help tests build their expected lines
 * from OptionTable, the list texts and the setting names instead of hard-coding them, so a new
 * option or setting raises what the help must show without any edit here. QTest runs each _data
 * row through its matching slot one row at a time, and the slots share no state.
 */
#include "ctl/cli/CommandLine.h"
#include "ctl/cli/HelpText.h"
#include "ctl/cli/OptionTable.h"
#include "journal/NextValue.h"
#include "protocol/ListEntries.h"
#include "protocol/SettingsTable.h"

#include <QRegularExpression>
#include <QTest>

// vx3915-ctl's command line by its option table: the usage errors, the values taken, and the
// help printed from the option and settings tables.
class CtlCommandLineTest : public QObject
{
    Q_OBJECT
private slots:
    void usageErrors_data();
    void usageErrors();
    void valuesTaken();
    void defaults();
    void helpPrintsTheTables();
    void eachCommandsHelp_data();
    void eachCommandsHelp();
};

// Each row pairs an argument list with the exact error text ParseCommandLine must return. The text
// is compared whole, so any change of wording in the parser must be mirrored here.
void CtlCommandLineTest::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");

    // For an option shared by every converter command, the expected message names no commands. The
    // next rows expect the owning commands by name, two of them joined by "and".
    QTest::newRow("option of every converter command, to ports")
        << QStringList{"ports", "--force"} << "--force does not belong to this command";
    QTest::newRow("option of one command")
        << QStringList{"write", "--port", "COM1", "--json"} << "--json belongs to read";
    QTest::newRow("option of two commands") << QStringList{"read", "--port", "COM1", "--restart-timeout", "5"}
                                            << "--restart-timeout belongs to write and provision";
    QTest::newRow("provision's flag to write") << QStringList{"write", "--port", "COM1", "--again"}
                                               << "--again belongs to provision";
    // A flag written with "=" and a value is an error; the value is not silently dropped.
    QTest::newRow("flag given a value") << QStringList{"read", "--port", "COM1", "--force=yes"}
                                        << "--force takes no value";
    // --port as the last word has nothing after it to take.
    QTest::newRow("value missing") << QStringList{"read", "--port"} << "--port needs a value";
    QTest::newRow("unknown option") << QStringList{"read", "--port", "COM1", "--bogus=3"} << "unknown option --bogus";
    // Parity is matched ignoring case, since valuesTaken passes "even", so "mark" fails only
    // because it is not in the list. The message spells the list in its own case.
    QTest::newRow("parity not in the list") << QStringList{"detect", "--port", "COM1", "--parity=mark"}
                                            << "--parity must be one of None, Even, Odd, not \"mark\"";
    // read takes a single port, and its message points to provision as the command that accepts
    // several.
    QTest::newRow("second port for read") << QStringList{"read", "--port", "COM1", "--port", "COM2"}
                                          << "--port may be given once (provision takes several)";
    // Even provision, which takes several ports, rejects the same port given twice.
    QTest::newRow("one port twice for provision")
        << QStringList{"provision", "--port", "COM1", "--port", "COM1"} << "--port COM1 is given twice";
    // 0.5 is below the one-second floor; fractions above it are accepted, as the 2.5 in
    // valuesTaken shows.
    QTest::newRow("restart timeout under a second")
        << QStringList{"write", "--port", "COM1", "--restart-timeout", "0.5"}
        << "--restart-timeout must be a number of seconds from 1 up, not \"0.5\"";
    // A leading "+" is rejected even though 3 is above 0: only plain digits count.
    QTest::newRow("count with a sign") << QStringList{"provision", "--port", "COM1", "--count", "+3"}
                                       << "--count must be a whole number above 0, not \"+3\"";
    // --next and --set both need "=" between key and value; without it the whole word is quoted
    // back.
    QTest::newRow("next without FIRST") << QStringList{"provision", "--port", "COM1", "--next", "gateway"}
                                        << "--next needs KEY=FIRST, not \"gateway\"";
    QTest::newRow("set without VALUE") << QStringList{"write", "--port", "COM1", "--set=gateway"}
                                       << "--set needs KEY=VALUE, not \"gateway\"";
    // After "--" every word is positional, so "--json" is an unexpected extra argument, not the
    // option.
    QTest::newRow("an option after --") << QStringList{"read", "--port", "COM1", "--", "--json"}
                                        << "unexpected argument \"--json\"";
    // provision with no --journal is refused, which is why every provision line meant to parse
    // cleanly gives one.
    QTest::newRow("provision without a journal") << QStringList{"provision", "--port", "COM1"} << "--journal is needed";
    // The name goes into a path and a udev rule.
    QTest::newRow("link name that leaves its folder") << QStringList{"udev-rule", "--port", "COM5", "--name", "../x"}
                                                      << "--name may hold letters, digits, \".\", \"_\" and \"-\", and starts "
                                                         "with a letter or digit, not \"../x\"";
    // A quote inside the name breaks the same character rule, and the word is quoted back as
    // given, inner quote included.
    QTest::newRow("link name with a quote") << QStringList{"udev-rule", "--port", "COM5", "--name=a\"b"}
                                            << "--name may hold letters, digits, \".\", \"_\" and \"-\", and starts with "
                                               "a letter or digit, not \"a\"b\"";
    // udev-rule refuses to run without --port, while its help shows --name as optional.
    QTest::newRow("udev-rule without a port") << QStringList{"udev-rule"} << "--port is needed";
}

// Only the error field is checked; the options that come back with an error are not asserted.
void CtlCommandLineTest::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QCOMPARE(ParseCommandLine(arguments).error, error);
}

void CtlCommandLineTest::valuesTaken()
{
    // One provision line that uses both the "--opt value" and "--opt=value" forms. The two --port
    // spellings accumulate into ports in the order given.
    const ParsedCommandLine provision = ParseCommandLine({"provision", "--port", "COM1", "--port=COM2", "--journal",
        "line.jsonl", "--set", "protocol=UDP", "--next", "mac=02-00-00-00-00-10", "--count", "3", "--speed", "115200",
        "--parity", "even", "--restart-timeout=2.5", "--no-detect", "--force", "--again", "good-unit.json"});
    // An empty error string is what marks a successful parse.
    QCOMPARE(provision.error, QString());
    const CtlOptions &p = provision.options;
    QCOMPARE(p.command, Command::Provision);
    QCOMPARE(p.ports, QStringList({"COM1", "COM2"}));
    QCOMPARE(p.journal, QStringLiteral("line.jsonl"));
    QCOMPARE(p.assignments, QStringList({"protocol=UDP"}));
    QCOMPARE(p.sequences, QStringList({"mac=02-00-00-00-00-10"}));
    QCOMPARE(p.count, 3);
    QVERIFY(p.again);
    // Speed and parity are stored as list codes, not text. Each expected code is looked up
    // ignoring case, matching how "even" was accepted for Even.
    QCOMPARE(p.start.speedCode, *protocol::CodeOfTextIgnoringCase(protocol::ListKind::Speed, "115200"));
    QCOMPARE(p.start.parityCode, *protocol::CodeOfTextIgnoringCase(protocol::ListKind::Parity, "Even"));
    // 2.5 seconds becomes 2500 milliseconds: fractional seconds are scaled, not truncated.
    QCOMPARE(p.restartTimeoutMs, 2500);
    // --no-detect clears detect, which is on by default, as the defaults test checks.
    QVERIFY(!p.detect);
    QVERIFY(p.force);
    // The last word, with no option before it, becomes the positional file.
    QCOMPARE(p.file, QStringLiteral("good-unit.json"));

    // "-" is taken as a file name, not as an option.
    const ParsedCommandLine write = ParseCommandLine({"write", "--port", "COM1", "--no-verify", "--dry-run", "-"});
    QCOMPARE(write.error, QString());
    QVERIFY(!write.options.verify);
    QVERIFY(write.options.dryRun);
    QCOMPARE(write.options.file, QStringLiteral("-"));

    // Options may come in any order: --json before --port is accepted.
    const ParsedCommandLine read = ParseCommandLine({"read", "--json", "--port", "COM1"});
    QCOMPARE(read.error, QString());
    QVERIFY(read.options.json);
}

void CtlCommandLineTest::defaults()
{
    // With no optional flags, write gets DefaultRestartTimeoutMs, a default-constructed
    // HostSettings as its start settings, detection and verification on, and force off.
    const ParsedCommandLine write = ParseCommandLine({"write", "--port", "COM1"});
    QCOMPARE(write.error, QString());
    QCOMPARE(write.options.restartTimeoutMs, DefaultRestartTimeoutMs);
    QVERIFY(write.options.start == HostSettings{});
    QVERIFY(write.options.detect);
    QVERIFY(write.options.verify);
    QVERIFY(!write.options.force);
}

void CtlCommandLineTest::helpPrintsTheTables()
{
    const QString help = HelpText();
    // The help must start with the product description and contain the full usage text.
    QVERIFY(help.startsWith(QStringLiteral("Sets up a Velto VX-3915")));
    QVERIFY(help.contains(UsageText()));
    // Each option once, at the start of its line, with its commands where it names them.
    for (const Option &option : OptionTable()) {
        // When an option's value is optional, its placeholder follows the name with no space; a
        // required value is set off by one space.
        const QString gap = option.valueIsOptional() ? "" : " ";
        const QString head = option.takesValue() ? option.name + gap + option.placeholder : option.name;
        // The head must start a line indented by two spaces, then at least one space and the
        // description up to the end of that line. The escape keeps characters such as "|" in
        // placeholders literal.
        const QRegularExpression line(QStringLiteral("\n  %1 +(.*)\n").arg(QRegularExpression::escape(head)));
        const QRegularExpressionMatch match = line.match(help);
        // The option's name is the failure message, so a failure says which option is missing.
        QVERIFY2(match.hasMatch(), qPrintable(option.name));
        // Options that name their commands begin their description's first line with those
        // commands joined by ", " and then a colon. For all other options, that line must hold no
        // colon at all.
        if (option.namesItsCommands())
            QVERIFY2(match.captured(1).startsWith(option.commands.words().join(", ") + ':'), qPrintable(option.name));
        else
            QVERIFY2(!match.captured(1).contains(':'), qPrintable(option.name));
    }
    // The words as one line, for what runs over several.
    const QString flowing = QString(help).replace(QRegularExpression(QStringLiteral("\n *")), QStringLiteral(" "));
    // The defaults in the help come from the same functions the parser uses. Speed and parity are
    // the factory codes turned to text; the timeout is DefaultRestartTimeoutMs in whole seconds by
    // integer division.
    QVERIFY(flowing.contains(QStringLiteral("Host link speed to try first (%1).")
                                 .arg(protocol::TextOfCode(protocol::ListKind::Speed, FactorySpeedCode()))));
    QVERIFY(flowing.contains(QStringLiteral("Host link parity to try first (%1).")
                                 .arg(protocol::TextOfCode(protocol::ListKind::Parity, FactoryParityCode()))));
    QVERIFY(
        flowing.contains(QStringLiteral("wait this long for the restart (%1).").arg(DefaultRestartTimeoutMs / 1000)));
    // The keys --next can count up appear in parentheses, comma separated, in CountedKeys order.
    QVERIFY(flowing.contains('(' + CountedKeys().join(", ") + ')'));
    const qsizetype keys = flowing.indexOf(QStringLiteral("Keys: "));
    // indexOf gives -1 when the heading is missing, so requiring a positive index checks that
    // "Keys: " is there.
    QVERIFY(keys > 0);
    // The keys paragraph ends at the next "Exit status" heading, so setting names found elsewhere
    // in the help do not count.
    const QString keysParagraph = flowing.mid(keys, flowing.indexOf(QStringLiteral("Exit status"), keys) - keys);
    // Word boundaries stop a name from matching inside a longer one. Every name from SettingNames
    // must appear.
    for (const QString &name : protocol::SettingNames())
        QVERIFY2(keysParagraph.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(name))), qPrintable(name));
    // List-valued keys show their choices in parentheses; parity's are checked as the example.
    QVERIFY(keysParagraph.contains(
        QStringLiteral("parity (%1)").arg(protocol::ListTexts(protocol::ListKind::Parity).join(", "))));
}

// Each row gives a command line asking for help, the text that help must show, and the text it
// must leave out. The leave-out list holds other commands' options and sections.
void CtlCommandLineTest::eachCommandsHelp_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("notShown");
    // write's help shows its own options and the keys paragraph. It leaves out provision's
    // --journal, read's --json, another command's usage line and the exit-status section.
    QTest::newRow("write") << QStringList{"write", "--port", "COM1", "--help"}
                           << QStringList{"  vx3915-ctl write  --port PORT", "--speed BPS", "--parity None|Even|Odd",
                                          "--no-detect", "--set KEY=VALUE", "--dry-run", "Keys: converter_ip"}
                           << QStringList{"--journal", "--json", "vx3915-ctl read", "Exit status"};
    // -h works like --help. detect takes no --set, so neither that option nor the keys paragraph
    // may appear.
    QTest::newRow("detect") << QStringList{"detect", "-h"}
                            << QStringList{"  vx3915-ctl detect --port PORT", "Connect and print the speed and parity",
                                           "--speed BPS", "--no-detect"}
                            << QStringList{"--set", "Keys:", "Read the settings"};
    // The newline right after "ports" shows its usage line has no options.
    QTest::newRow("ports") << QStringList{"ports", "--help"} << QStringList{"  vx3915-ctl ports\n", "List the present"}
                           << QStringList{"--port", "--speed"};
    QTest::newRow("udev-rule") << QStringList{"udev-rule", "--help"}
                               << QStringList{"vx3915-ctl udev-rule --port PORT [--name NAME]", "--name NAME"}
                               << QStringList{"--speed", "--force"};
    // journal prints one usage line per action, in the order export, summary, import, and offers
    // no --port or --journal.
    QTest::newRow("journal, one usage line an action")
        << QStringList{"journal", "--help"}
        << QStringList{"  vx3915-ctl journal export JOURNAL [--csv]\n  vx3915-ctl journal summary JOURNAL\n"
                       "  vx3915-ctl journal import FILE DATABASE\n", "--csv"}
        << QStringList{"--port", "--journal"};
}

void CtlCommandLineTest::eachCommandsHelp()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    // A help request parses as Command::Help, with helpFor holding the command whose help to
    // print.
    QCOMPARE(parsed.options.command, Command::Help);
    const QString help = CommandHelpText(parsed.options.helpFor);
    // On failure the whole help text is printed after a "---" line, so the mismatch can be read.
    for (const QString &text : shown)
        QVERIFY2(help.contains(text), qPrintable(text + "\n---\n" + help));
    for (const QString &text : notShown)
        QVERIFY2(!help.contains(text), qPrintable(text + "\n---\n" + help));
    // Before a command, --help is the whole help.
    QCOMPARE(ParseCommandLine({"--help", arguments.first()}).options.helpFor, Command::Help);
}

QTEST_GUILESS_MAIN(CtlCommandLineTest)
#include "tst_ctl_commandline.moc"
