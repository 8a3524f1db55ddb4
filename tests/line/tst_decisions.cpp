/*
 * Unit tests of pure functions that need no device or file. They cover which setting keys --next
 * can count up, and how the next value follows from what the journal has handed out. They cover
 * the values and notes a unit gets from SetUpProvision and NextUnitValues, and how ReadJournal
 * parses or refuses journal text. They also cover the lines ReservedLine, FailedLine and DoneLine
 * write, the change list between two reports, the texts on what a stopped write leaves, and when a
 * report has every field. Journals are built as text by the helpers below and read back with
 * ReadJournal, so each decision is checked on what a file would hold.
 */
#include "FullReport.h"
#include "converter/ChangeList.h"
#include "converter/ConverterStateText.h"
#include "converter/SessionTexts.h"
#include "journal/JournalLines.h"
#include "journal/NextValue.h"
#include "line/ProvisionSetup.h"
#include "protocol/ReportCompleteness.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

// The pure decisions of write and provision: next values, journal lines, the change list,
// the state a stopped write leaves, and when a report is whole.
class CtlDecisionsTest : public QObject
{
    Q_OBJECT
private slots:
    void keysThatCountUp_data();
    void keysThatCountUp();
    void countedKeysByKind();
    void nextValue_data();
    void nextValue();
    void unitValuesStopAtTheWindowsChecks_data();
    void unitValuesStopAtTheWindowsChecks();
    void unitValuesSayWhereTheyGoOn_data();
    void unitValuesSayWhereTheyGoOn();
    void journalSkipsWhatItCannotRead();
    void journalThatMustNotBeUsed_data();
    void journalThatMustNotBeUsed();
    void journalLinesReadBack();
    void changeLines_data();
    void changeLines();
    void stateText_data();
    void stateText();
    void finishingText_data();
    void finishingText();
    void reportCompleteness_data();
    void reportCompleteness();
};

namespace {

// A reserved line on COM1 with one value, listed as sequenced, so it counts toward the sequence of
// its key; the time is the epoch and is never checked.
QByteArray Reserved(qint64 unit, const char *key, const char *value)
{
    const QString name = QString::fromLatin1(key);
    return ReservedLine({unit, QStringLiteral("COM1"), QStringLiteral("3915"), {}}, {{name, QString::fromLatin1(value)}},
                        {name}, QDateTime::fromSecsSinceEpoch(0));
}

// A value that no sequence gave (mac=now).
QByteArray ReservedUnsequenced(qint64 unit, const char *key, const char *value)
{
    // The empty sequenced list marks the value as taken, but not as handed out by a sequence.
    return ReservedLine({unit, QStringLiteral("COM1"), QStringLiteral("3915"), {}},
                        {{QString::fromLatin1(key), QString::fromLatin1(value)}}, {}, QDateTime::fromSecsSinceEpoch(0));
}

// A line as written before lines listed their sequenced keys.
QByteArray ReservedBeforeSequenced(qint64 unit, const char *key, const char *value)
{
    // Written by hand with no sequenced field, so ReadJournal must count every value in it as
    // sequenced.
    return QStringLiteral(R"({"event": "reserved", "unit": %1, "port": "COM1", "values": {"%2": "%3"}, "time": "t"})" "\n")
        .arg(unit)
        .arg(QLatin1String(key), QLatin1String(value))
        .toUtf8();
}

} // namespace

void CtlDecisionsTest::keysThatCountUp_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("kind"); // -1: --next refuses it

    QTest::newRow("converter_ip") << "converter_ip" << int(SequenceKind::Ipv4);
    QTest::newRow("gateway") << "gateway" << int(SequenceKind::Ipv4);
    QTest::newRow("server_ip") << "server_ip" << int(SequenceKind::Ipv4);
    QTest::newRow("mac") << "mac" << int(SequenceKind::Mac);
    QTest::newRow("local_port") << "local_port" << int(SequenceKind::Port);
    QTest::newRow("server_port") << "server_port" << int(SequenceKind::Port);
    // Only six keys count up; an address or number key outside them, a list entry, a read-only key
    // and a name that is no key give no kind.
    QTest::newRow("an address that does not count") << "subnet_mask" << -1;
    QTest::newRow("a number that does not count") << "reset_minutes" << -1;
    QTest::newRow("a list entry") << "baud_rate" << -1;
    QTest::newRow("read-only") << "server_ip2" << -1;
    QTest::newRow("no key") << "converter" << -1;
}

void CtlDecisionsTest::keysThatCountUp()
{
    QFETCH(QString, key);
    QFETCH(int, kind);
    const std::optional<SequenceKind> found = SequenceKindOf(key);
    // The kind is compared as its int, -1 standing for none.
    QCOMPARE(found ? int(*found) : -1, kind);
}

void CtlDecisionsTest::countedKeysByKind()
{
    // As --help and provision's refusal list them: the addresses, the MAC, the ports.
    QCOMPARE(CountedKeys(),
             QStringList({"converter_ip", "gateway", "server_ip", "mac", "local_port", "server_port"}));
}

void CtlDecisionsTest::nextValue_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<QString>("expected"); // empty: runs past the end

    // With nothing handed out, the sequence starts at FIRST.
    QTest::newRow("fresh journal: FIRST") << "converter_ip" << "10.0.0.19" << QByteArray() << "10.0.0.19";
    // The highest value reserved decides, not the last line: 9 is above 7 in the last octet, so
    // the next is 10.
    QTest::newRow("after the highest reserved") << "converter_ip" << "10.0.0.1"
                                                << Reserved(1, "converter_ip", "10.0.0.9") + Reserved(2, "converter_ip", "10.0.0.7")
                                                << "10.0.0.10";
    // Addresses count as 32-bit numbers: 255 in the last octet plus one carries into the third.
    QTest::newRow("address carries into the next octet") << "gateway" << "10.0.0.1" << Reserved(1, "gateway", "10.0.0.255")
                                                         << "10.0.1.0";
    // A value below FIRST belongs to an older block and does not move the start.
    QTest::newRow("older block below FIRST is ignored") << "server_ip" << "10.0.5.1" << Reserved(1, "server_ip", "10.0.0.9")
                                                        << "10.0.5.1";
    QTest::newRow("another key's values do not count") << "server_ip" << "10.0.0.1" << Reserved(1, "converter_ip", "10.0.0.9")
                                                       << "10.0.0.1";
    // A MAC counts as a 48-bit number: ff in the last byte plus one carries into the fifth.
    QTest::newRow("MAC as a 48-bit number") << "mac" << "02-00-00-00-00-01" << Reserved(1, "mac", "02-00-00-00-00-ff")
                                            << "02-00-00-00-01-00";
    QTest::newRow("port") << "local_port" << "8080" << Reserved(1, "local_port", "8090") << "8091";
    // The highest address was handed out, so there is no next: SequenceTextOf gives none and the
    // row expects empty.
    QTest::newRow("address past the last") << "converter_ip" << "255.255.255.254"
                                           << Reserved(1, "converter_ip", "255.255.255.255") << "";
    // mac=now gave 26-12-13-16-12-34: the block given with --next is still the operator's.
    QTest::newRow("a value no sequence gave does not push it on")
        << "mac" << "02-00-00-00-00-10" << Reserved(1, "mac", "02-00-00-00-00-11") + ReservedUnsequenced(2, "mac", "26-12-13-16-12-34")
        << "02-00-00-00-00-12";
    // FIRST itself is taken by an unsequenced value, so the sequence starts one past it.
    QTest::newRow("FIRST taken by a value no sequence gave") << "mac" << "02-00-00-00-00-10"
                                                             << ReservedUnsequenced(1, "mac", "02-00-00-00-00-10")
                                                             << "02-00-00-00-00-11";
    // Taken values are skipped however they came: 10, 11 and 12 are taken, 13 is free, and 14
    // beyond it does not matter.
    QTest::newRow("every taken value is skipped")
        << "mac" << "02-00-00-00-00-10"
        << Reserved(1, "mac", "02-00-00-00-00-10") + ReservedUnsequenced(2, "mac", "02-00-00-00-00-11")
               + ReservedUnsequenced(3, "mac", "02-00-00-00-00-12") + ReservedUnsequenced(4, "mac", "02-00-00-00-00-14")
        << "02-00-00-00-00-13";
    // With no sequenced field the value counts as handed out, so the next follows it, however far
    // from FIRST.
    QTest::newRow("a line without its sequenced keys counts every value")
        << "mac" << "02-00-00-00-00-10" << ReservedBeforeSequenced(1, "mac", "26-12-13-16-12-34") << "26-12-13-16-12-35";
}

void CtlDecisionsTest::nextValue()
{
    QFETCH(QString, key);
    QFETCH(QString, first);
    QFETCH(QByteArray, journal);
    QFETCH(QString, expected);
    const SequenceKind kind = *SequenceKindOf(key);
    // FIRST becomes its number, the journal's handed-out values of this key are gathered, and the
    // number chosen becomes text again.
    const quint64 next = NextInSequence(*SequenceNumberOf(kind, first), HandedOutOf(ReadJournal(journal), key, kind));
    const std::optional<QString> text = SequenceTextOf(kind, next);
    // Case is not compared, so hex digits in either case pass.
    QCOMPARE(text.value_or(QString()).toUpper(), expected.toUpper());
}

void CtlDecisionsTest::unitValuesStopAtTheWindowsChecks_data()
{
    QTest::addColumn<QString>("next");
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<QString>("problem");

    // FF-FF-FF-FF-FF-FF was handed out; one more runs past 48 bits.
    QTest::newRow("MAC past FF-FF-FF-FF-FF-FF") << "mac=FE-FF-FF-FF-FF-FE" << Reserved(1, "mac", "FF-FF-FF-FF-FF-FF")
                                                << "run past FF-FF-FF-FF-FF-FF";
    // One past 02-FF-FF-FF-FF-FF is 03-00-00-00-00-00, whose first byte has its lowest bit, the
    // multicast bit, set.
    QTest::newRow("MAC turns multicast") << "mac=02-FF-FF-FF-FF-FE" << Reserved(1, "mac", "02-FF-FF-FF-FF-FF")
                                         << "multicast";
    // One past 65535 is no port; the problem uses the wording of the check on a port entered.
    QTest::newRow("port past 65535") << "server_port=65534" << Reserved(1, "server_port", "65535")
                                     << "Enter the correct port number";
    // With 65534 reserved, 65535 is still a port: one value and no problem.
    QTest::newRow("still within") << "server_port=65534" << Reserved(1, "server_port", "65534") << "";
}

void CtlDecisionsTest::unitValuesStopAtTheWindowsChecks()
{
    QFETCH(QString, next);
    QFETCH(QByteArray, journal);
    QFETCH(QString, problem);
    LineOptions options;
    options.sequences = {next};
    const ProvisionSetup setup = SetUpProvision(options, QDateTime());
    // The setup accepts the option; only the next unit's values run out.
    QVERIFY2(setup.problems.isEmpty(), qPrintable(setup.problems.join('\n')));
    const UnitValues unit = NextUnitValues(setup, ReadJournal(journal), QDateTime());
    if (problem.isEmpty()) {
        QVERIFY2(unit.problems.isEmpty(), qPrintable(unit.problems.join('\n')));
        QCOMPARE(unit.values.size(), 1);
    } else {
        QCOMPARE(unit.problems.size(), 1);
        QVERIFY2(unit.problems.first().contains(problem), qPrintable(unit.problems.first()));
        // A unit with a problem gets no values at all.
        QVERIFY(unit.values.isEmpty());
    }
}

void CtlDecisionsTest::unitValuesSayWhereTheyGoOn_data()
{
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("note"); // empty: FIRST, nothing to say

    QTest::newRow("fresh journal") << QByteArray() << "02-00-00-00-00-10" << "";
    // Once the journal's sequence has passed FIRST, pastFirst holds a note naming the key, how far
    // it went and where it goes on.
    QTest::newRow("after its sequences") << Reserved(1, "mac", "02-00-00-00-00-11") << "02-00-00-00-00-12"
                                         << "--next mac=02-00-00-00-00-10: the journal's sequences of mac have handed out "
                                            "up to 02-00-00-00-00-11; the sequence goes on at 02-00-00-00-00-12";
    // FIRST taken by an unsequenced value gives a note naming FIRST as taken.
    QTest::newRow("FIRST taken") << ReservedUnsequenced(1, "mac", "02-00-00-00-00-10") << "02-00-00-00-00-11"
                                 << "--next mac=02-00-00-00-00-10: 02-00-00-00-00-10 is taken in the journal; the "
                                    "sequence goes on at 02-00-00-00-00-11";
}

void CtlDecisionsTest::unitValuesSayWhereTheyGoOn()
{
    QFETCH(QByteArray, journal);
    QFETCH(QString, value);
    QFETCH(QString, note);
    LineOptions options;
    options.sequences = {"mac=02-00-00-00-00-10"};
    const ProvisionSetup setup = SetUpProvision(options, QDateTime());
    const UnitValues unit = NextUnitValues(setup, ReadJournal(journal), QDateTime());
    // values maps each key to its text; sequenced lists the keys a sequence gave.
    QCOMPARE(unit.values, KeyTexts({{"mac", value}}));
    QCOMPARE(unit.sequenced, QStringList({"mac"}));
    if (note.isEmpty()) {
        QVERIFY(unit.pastFirst.isEmpty());
    } else {
        QCOMPARE(unit.pastFirst.size(), 1);
        QCOMPARE(unit.pastFirst.first().first, QStringLiteral("mac"));
        // Only the start is compared: the note may say more after it.
        QVERIFY2(unit.pastFirst.first().second.startsWith(note), qPrintable(unit.pastFirst.first().second));
    }
}

void CtlDecisionsTest::journalSkipsWhatItCannotRead()
{
    // Unit 1 done, unit 2 reserved and cut off, a line that is no event, and a torn last line.
    const QByteArray text = Reserved(1, "converter_ip", "10.0.0.1")
                            + R"({"event": "done", "unit": 1, "port": "COM1"})" "\n\n"
                            + Reserved(2, "converter_ip", "10.0.0.2")
                            + R"({"event": "exploded", "unit": 3})" "\n"
                            + R"({"event": "reserved", "unit": 3, "values": {"converter_ip": "10.0.0.3"}, "ti)";
    const JournalContents journal = ReadJournal(text);
    // Three entries, unit 1's reserved and done and unit 2's reserved; the blank third line is
    // skipped without a word.
    QCOMPARE(journal.entries.size(), 3);
    QCOMPARE(journal.unreadableLines, QList<qint64>({5, 6}));
    QVERIFY(journal.endsMidLine);
    // Unit 3 appears only on unreadable lines, so the highest unit is 2.
    QCOMPARE(journal.highestUnit, 2);
    // The torn reservation does not count: it was never completed, so nothing went out under it.
    const HandedOut handedOut = HandedOutOf(journal, "converter_ip", SequenceKind::Ipv4);
    // Addresses as 32-bit numbers; the highest sequenced one is unit 2's.
    QCOMPARE(handedOut.highestSequenced, std::optional<quint64>(0x0A000002));
    QCOMPARE(handedOut.taken, QSet<quint64>({0x0A000001, 0x0A000002}));
    // Unit 1 has a done line, so only unit 2 is reserved without an outcome.
    const QList<JournalEntry> open = ReservedWithoutOutcome(journal);
    QCOMPARE(open.size(), 1);
    QCOMPARE(open.first().unit, 2);
}

void CtlDecisionsTest::journalThatMustNotBeUsed_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("problem"); // empty: the journal is used
    QTest::addColumn<qint64>("highestUnit");

    const auto unit = [](const char *number) {
        return QByteArray(R"({"event": "done", "unit": )") + number + R"(, "port": "COM1"})" "\n";
    };
    // Unit numbers need not fit in 32 bits or stay below 10^9.
    QTest::newRow("unit past 10^9") << unit("1000000001") << "" << qint64(1000000001);
    QTest::newRow("the last unit number but one") << unit("9223372036854775806") << "" << qint64(9223372036854775806);
    // A JSON number in exponent form is accepted when it is whole.
    QTest::newRow("written as a whole double") << unit("1e3") << "" << qint64(1000);
    // 9223372036854775808 is 2^63, one past the largest qint64; the line before stays read, so the
    // highest unit is 2.
    QTest::newRow("past 64 bits") << unit("2") + unit("9223372036854775808")
                                  << "line 2: its unit number is not a whole number from 1 to 9223372036854775807"
                                  << qint64(2);
    // 1e30 is whole but out of range, and fails like a fraction; nothing is read, so the highest
    // stays 0.
    QTest::newRow("far past 64 bits") << unit("1e30") << "is not a whole number" << qint64(0);
    QTest::newRow("a fraction") << unit("1.5") << "line 1: its unit number is not a whole number" << qint64(0);
    QTest::newRow("a text") << unit("\"7\"") << "line 1: its unit number is not a whole number" << qint64(0);
    // Unit numbers start at 1.
    QTest::newRow("zero") << unit("0") << "is not a whole number" << qint64(0);
    QTest::newRow("no unit") << QByteArray(R"({"event": "reserved", "port": "COM1"})" "\n") << "line 1: it has no unit number"
                             << qint64(0);
    // The largest qint64 reads as a unit, but no next unit could follow it, and that is the
    // problem.
    QTest::newRow("the last unit number") << unit("9223372036854775807") << "the last unit number there is"
                                          << qint64(9223372036854775807);
    // A file whose first line is not a journal line is refused.
    QTest::newRow("a password file") << QByteArray("root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1::/:/bin/false\n")
                                     << "line 1 is not a journal line" << qint64(0);
    QTest::newRow("another program's JSON") << QByteArray("\n{\"name\": \"x\"}\n") + unit("1") << "line 2 is not a journal line"
                                            << qint64(0);
    // A lone torn line that starts like a journal line is no problem, though nothing is read from
    // it.
    QTest::newRow("its own first line cut off") << QByteArray(R"({"event": "reserved", "unit": 1, "po)") << "" << qint64(0);
    // Once the first line is a journal line, a later foreign line is skipped, not refused.
    QTest::newRow("a later line of another kind is skipped") << unit("4") + "root:x:0:0::/:/bin/sh\n" << "" << qint64(4);
}

void CtlDecisionsTest::journalThatMustNotBeUsed()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, problem);
    QFETCH(qint64, highestUnit);
    const JournalContents journal = ReadJournal(text);
    if (problem.isEmpty()) {
        QVERIFY2(journal.problems.isEmpty(), qPrintable(journal.problems.join('\n')));
    } else {
        // Exactly one problem per failing row.
        QCOMPARE(journal.problems.size(), 1);
        QVERIFY2(journal.problems.first().contains(problem), qPrintable(journal.problems.first()));
    }
    QCOMPARE(journal.highestUnit, highestUnit);
}

void CtlDecisionsTest::journalLinesReadBack()
{
    // Milliseconds since the epoch in UTC; the time field reads back as ISO text with milliseconds
    // and a Z.
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(1'800'000'000'123, Qt::UTC);
    const QByteArray reserved = ReservedLine({3, "COM5", "3915", {}}, {{"converter_ip", "10.0.0.19"}, {"mac", "26-12-13-16-12-34"}},
                                             {"converter_ip"}, time);
    // One JSON object per line, closed by a single line break.
    QVERIFY(reserved.endsWith("}\n"));
    QCOMPARE(reserved.count('\n'), 1);
    // Keys come in a fixed order: event, unit, port, device_id, then values.
    QVERIFY(reserved.startsWith(R"({"event": "reserved", "unit": 3, "port": "COM5", "device_id": "3915", "values": {"converter_ip": "10.0.0.19")"));
    // The device id holds control characters and the reason quotes and a line break; escaped as
    // JSON, the line stays one line and reads back the same.
    const QByteArray failed = FailedLine({4, "COM6", "39\x1b]0;x\x07", {}}, 130, "Interrupted by \"SIGINT\".\n", {"converter_ip", "gateway"},
                                         true, time);
    // Past 10^9 and past 2^53: numbers a double would not hold exactly.
    const QByteArray done = DoneLine({9007199254740993, "COM5", "3916", {}, "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"},
                                     R"({"converter_ip": "1.2.3.4"})", R"({"converter_ip": "10.0.0.19"})", time);
    // The bench's USB socket beside the port, when the port has one.
    QVERIFY2(done.contains(R"("port": "COM5", "by_path": "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0", "device_id")"),
             done.constData());
    // Read back together, the three lines give three entries, none unreadable and no problem.
    const JournalContents journal = ReadJournal(reserved + failed + done);
    QVERIFY(journal.unreadableLines.isEmpty());
    QVERIFY(journal.problems.isEmpty());
    QCOMPARE(journal.entries.size(), 3);
    // 9007199254740993 is 2^53 + 1, which no double holds exactly, so the unit number is read as
    // an integer.
    QCOMPARE(journal.highestUnit, 9007199254740993);
    const QJsonObject r = journal.entries[0].object;
    QCOMPARE(r.value("sequenced").toVariant().toStringList(), QStringList({"converter_ip"}));
    QCOMPARE(r.value("values").toObject().value("mac").toString(), QStringLiteral("26-12-13-16-12-34"));
    // Every line names its unit's port and device.
    QCOMPARE(journal.entries[0].deviceId, QStringLiteral("3915"));
    // The device id comes back byte for byte, control characters included.
    QCOMPARE(journal.entries[1].deviceId, QStringLiteral("39\x1b]0;x\x07"));
    QCOMPARE(journal.entries[1].port, QStringLiteral("COM6"));
    QCOMPARE(journal.entries[2].unit, 9007199254740993);
    const QJsonObject f = journal.entries[1].object;
    QCOMPARE(f.value("status").toInt(), 130);
    QCOMPARE(f.value("reason").toString(), QStringLiteral("Interrupted by \"SIGINT\".\n"));
    // sent lists the keys that went out, in the order given.
    QCOMPARE(f.value("sent").toVariant().toStringList(), QStringList({"converter_ip", "gateway"}));
    QCOMPARE(f.value("reset").toBool(), true);
    QCOMPARE(f.value("time").toString(), QStringLiteral("2027-01-15T08:00:00.123Z"));
    const QJsonObject d = journal.entries[2].object;
    QCOMPARE(d.value("after").toObject().value("converter_ip").toString(), QStringLiteral("10.0.0.19"));
    QCOMPARE(d.value("device_id").toString(), QStringLiteral("3916"));
}

void CtlDecisionsTest::changeLines_data()
{
    QTest::addColumn<QByteArray>("planned");
    QTest::addColumn<QStringList>("lines");

    // A planned report the same as the current one gives no lines.
    QTest::newRow("nothing changes") << FullReport << QStringList{};
    // Different text for the same value: port 08081 with an extra space is still 8081, so no
    // change.
    QTest::newRow("same bytes, other text") << QByteArray(FullReport).replace("Local port1: 8081", "Local port1:  08081")
                                            << QStringList{};
    // One line per changed key as key: old -> new; Server enable1 going from YES to NO shows as
    // client_mode true -> false.
    QTest::newRow("two keys") << QByteArray(FullReport).replace("IP : 10.1.2.3", "IP : 10.0.0.19").replace("Server enable1: YES", "Server enable1: NO")
                              << QStringList{"converter_ip: 10.1.2.3 -> 10.0.0.19", "client_mode: true -> false"};
}

void CtlDecisionsTest::changeLines()
{
    QFETCH(QByteArray, planned);
    QFETCH(QStringList, lines);
    // FullReport is the current state; the planned report is read the same way.
    const protocol::ConverterReport current = protocol::ReadReport(QString::fromLatin1(FullReport));
    QCOMPARE(ChangeLines(current, protocol::ReadReport(QString::fromLatin1(planned))), lines);
}

void CtlDecisionsTest::stateText_data()
{
    QTest::addColumn<WriteStage>("stage");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("text");

    QTest::newRow("before the frames") << WriteStage::BeforeFrames << QStringList{}
                                       << "Nothing was sent: the converter keeps its settings.";
    // Frames lists the keys sent and counts them against the total passed in.
    QTest::newRow("part of the frames") << WriteStage::Frames << QStringList{"converter_ip", "gateway"}
                                        << "Sent converter_ip, gateway (2 of 12 settings) and no RESET: the converter still "
                                           "runs its old settings until its next restart, when the sent ones take effect.";
    QTest::newRow("frames and RESET") << WriteStage::AfterReset << QStringList{}
                                      << "The converter was restarted with all new settings, not verified.";
    QTest::newRow("restart wait or read-back") << WriteStage::Verifying << QStringList{}
                                               << "All settings and RESET were sent; the verification did not finish.";
    QTest::newRow("read back other values") << WriteStage::Differs << QStringList{}
                                            << "The converter was restarted and reports other settings than were sent.";
}

void CtlDecisionsTest::stateText()
{
    QFETCH(WriteStage, stage);
    QFETCH(QStringList, sent);
    QFETCH(QString, text);
    // 12 is the total the Frames text counts against.
    QCOMPARE(ConverterStateText(stage, sent, 12), text);
}

// The answer to a first signal during the frames: what still goes out, and never a shorter
// wait than there is.
void CtlDecisionsTest::finishingText_data()
{
    QTest::addColumn<int>("settingsLeft");
    // An estimate in milliseconds, shown in seconds to one decimal.
    QTest::addColumn<int>("aboutMs");
    QTest::addColumn<QString>("rest");
    QTest::newRow("most of them") << 11 << 1200 << "11 more settings and RESET go out (about 1.2 s)";
    // One setting takes the singular.
    QTest::newRow("one") << 1 << 200 << "1 more setting and RESET go out (about 0.2 s)";
    // 40 ms shows as 0.1 s: rounded up, so the wait stated is never shorter than the real one.
    QTest::newRow("only RESET, rounded up") << 0 << 40 << "RESET goes out (about 0.1 s)";
}

void CtlDecisionsTest::finishingText()
{
    QFETCH(int, settingsLeft);
    QFETCH(int, aboutMs);
    QFETCH(QString, rest);
    // The reason given comes first, then what still goes out, then what a second signal does.
    QCOMPARE(FinishingFramesText(QStringLiteral("Interrupted by SIGINT."), settingsLeft, aboutMs),
             "Interrupted by SIGINT. Finishing first: " + rest
                 + ", so that the converter restarts with all new settings; then it stops, without waiting for the "
                   "restart. A second signal stops at once and leaves the converter half-written.");
}

void CtlDecisionsTest::reportCompleteness_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<bool>("complete");

    QTest::newRow("every field") << FullReport << true;
    // Two bytes short, the last line lacks its CRLF, so the report is not yet whole.
    QTest::newRow("last line still arriving") << FullReport.left(FullReport.size() - 2) << false;
    // Every field must be there, not just a last line that is ended.
    QTest::newRow("a field missing") << QByteArray(FullReport).replace("Debug: NO\r\n", "") << false;
    // Nothing received is not a whole report.
    QTest::newRow("nothing") << QByteArray() << false;
}

void CtlDecisionsTest::reportCompleteness()
{
    QFETCH(QByteArray, received);
    QFETCH(bool, complete);
    QCOMPARE(CarriesEveryField(received), complete);
}

QTEST_GUILESS_MAIN(CtlDecisionsTest)
#include "tst_decisions.moc"
