/*
 * Table-driven Qt tests for the pure decision functions behind write and provision, run on
 * hand-built inputs with no port or converter. Journal text is built with ReservedLine, FailedLine
 * and DoneLine and read back with ReadJournal. HighestReserved and NextInSequence then turn that
 * journal and a first value into the next address, MAC or port. Other cases cover SetUpProvision
 * followed by NextUnitValues, ChangeLines between two parsed reports, the texts shown when a write
 * stops, and CarriesEveryField on raw report bytes. Each slot with a _data companion runs once per
 * row of its table.
 */
#include "ctl/core/ChangeList.h"
#include "ctl/core/ConverterStateText.h"
#include "ctl/core/JournalLines.h"
#include "ctl/core/NextValue.h"
#include "ctl/core/SessionTexts.h"
#include "ctl/provision/ProvisionSetup.h"
#include "protocol/ReportCompleteness.h"

#include <QJsonDocument>
#include <QJsonObject>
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
    void journalSkipsWhatItCannotRead();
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

// A complete report of fifteen CRLF-terminated lines. It is the current report in changeLines and
// the base of the completeness rows; rows change a copy with replace, never this constant.
const QByteArray FullReport = "IP : 10.1.2.3\r\nGateIP: 10.1.2.1\r\nMask: 255.255.0.0\r\n"
                              "MAC: 02-00-00-12-34-56\r\nDevice ID: 3915\r\nProtocol: UDP\r\n"
                              "Baudrate: 115200bps\r\nParity: Even\r\nDebug: NO\r\n"
                              "Local port1: 8081\r\nServer IP1: 10.1.2.100\r\n"
                              "Server IP2: 0.0.0.0\r\nServer port1: 8082\r\n"
                              "Server enable1: YES\r\nReset: 60\r\n";

// One reserved journal line for a single key on COM1, stamped at epoch zero so that only the unit
// and the value differ between lines.
QByteArray Reserved(int unit, const char *key, const char *value)
{
    return ReservedLine(unit, QStringLiteral("COM1"), {{QString::fromLatin1(key), QString::fromLatin1(value)}},
                        QDateTime::fromSecsSinceEpoch(0));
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
    // subnet_mask is an address and reset_minutes a number, yet neither counts up; server_ip2 is
    // refused as read-only, and converter is no key at all.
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
    // An empty optional maps to -1 so that both outcomes compare in one int column.
    const std::optional<SequenceKind> found = SequenceKindOf(key);
    QCOMPARE(found ? int(*found) : -1, kind);
}

// QStringList comparison is positional, so the order itself is checked: addresses first, then the
// MAC, then the ports.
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

    QTest::newRow("fresh journal: FIRST") << "converter_ip" << "10.0.0.19" << QByteArray() << "10.0.0.19";
    QTest::newRow("after the highest reserved") << "converter_ip" << "10.0.0.1"
                                                << Reserved(1, "converter_ip", "10.0.0.9") + Reserved(2, "converter_ip", "10.0.0.7")
                                                << "10.0.0.10";
    QTest::newRow("address carries into the next octet") << "gateway" << "10.0.0.1" << Reserved(1, "gateway", "10.0.0.255")
                                                         << "10.0.1.0";
    QTest::newRow("older block below FIRST is ignored") << "server_ip" << "10.0.5.1" << Reserved(1, "server_ip", "10.0.0.9")
                                                        << "10.0.5.1";
    QTest::newRow("another key's values do not count") << "server_ip" << "10.0.0.1" << Reserved(1, "converter_ip", "10.0.0.9")
                                                       << "10.0.0.1";
    // 02-00-00-00-00-ff + 1 carries into the fifth octet. The journal is in lower case and the
    // comparison upper-cases both sides.
    QTest::newRow("MAC as a 48-bit number") << "mac" << "02-00-00-00-00-01" << Reserved(1, "mac", "02-00-00-00-00-ff")
                                            << "02-00-00-00-01-00";
    QTest::newRow("port") << "local_port" << "8080" << Reserved(1, "local_port", "8090") << "8091";
    QTest::newRow("address past the last") << "converter_ip" << "255.255.255.254"
                                           << Reserved(1, "converter_ip", "255.255.255.255") << "";
}

void CtlDecisionsTest::nextValue()
{
    QFETCH(QString, key);
    QFETCH(QString, first);
    QFETCH(QByteArray, journal);
    QFETCH(QString, expected);
    // Dereferenced without a check: every row uses a key that counts up.
    const SequenceKind kind = *SequenceKindOf(key);
    // HighestReserved is empty for a fresh journal, and then NextInSequence gives FIRST, as the
    // first row shows.
    const quint64 next = NextInSequence(*SequenceNumberOf(kind, first), HighestReserved(ReadJournal(journal), key, kind));
    const std::optional<QString> text = SequenceTextOf(kind, next);
    // Both sides are upper-cased because the MAC's hex case differs between the table and the text
    // produced.
    QCOMPARE(text.value_or(QString()).toUpper(), expected.toUpper());
}

void CtlDecisionsTest::unitValuesStopAtTheWindowsChecks_data()
{
    // A --next value in key=first form, as on the command line.
    QTest::addColumn<QString>("next");
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<QString>("problem");

    // FF-FF-FF-FF-FF-FF + 1 needs 49 bits.
    QTest::newRow("MAC past FF-FF-FF-FF-FF-FF") << "mac=FE-FF-FF-FF-FF-FE" << Reserved(1, "mac", "FF-FF-FF-FF-FF-FF")
                                                << "run past FF-FF-FF-FF-FF-FF";
    // 02-FF-FF-FF-FF-FF + 1 = 03-00-00-00-00-00, whose first octet has its lowest bit set, the
    // multicast bit.
    QTest::newRow("MAC turns multicast") << "mac=02-FF-FF-FF-FF-FE" << Reserved(1, "mac", "02-FF-FF-FF-FF-FF")
                                         << "multicast";
    // 65535 + 1 = 65536 is no valid port.
    QTest::newRow("port past 65535") << "server_port=65534" << Reserved(1, "server_port", "65535")
                                     << "Enter the correct port number";
    // 65534 reserved gives 65535, the last valid port, so one value and no problem come out.
    QTest::newRow("still within") << "server_port=65534" << Reserved(1, "server_port", "65534") << "";
}

void CtlDecisionsTest::unitValuesStopAtTheWindowsChecks()
{
    QFETCH(QString, next);
    QFETCH(QByteArray, journal);
    QFETCH(QString, problem);
    CtlOptions options;
    options.command = Command::Provision;
    options.sequences = {next};
    const ProvisionSetup setup = SetUpProvision(options, QDateTime());
    // The setup must carry no problems, so any problem below comes from NextUnitValues alone.
    QVERIFY2(setup.problems.isEmpty(), qPrintable(setup.problems.join('\n')));
    const UnitValues unit = NextUnitValues(setup, ReadJournal(journal), QDateTime());
    if (problem.isEmpty()) {
        QVERIFY2(unit.problems.isEmpty(), qPrintable(unit.problems.join('\n')));
        QCOMPARE(unit.values.size(), 1);
    } else {
        // Exactly one problem and no values: a unit never gets a partial set.
        QCOMPARE(unit.problems.size(), 1);
        QVERIFY2(unit.problems.first().contains(problem), qPrintable(unit.problems.first()));
        QVERIFY(unit.values.isEmpty());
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
    // Two reserved lines and one done line count as entries. The blank third line is neither an
    // entry nor unreadable.
    QCOMPARE(journal.entries.size(), 3);
    QCOMPARE(journal.unreadableLines, QList<int>({5, 6}));
    QVERIFY(journal.endsMidLine);
    // Taken from the entries that were read, so the torn unit 3 does not raise it.
    QCOMPARE(journal.highestUnit, 2);
    // The torn reservation does not count: it was never completed, so nothing went out under it.
    QCOMPARE(HighestReserved(journal, "converter_ip", SequenceKind::Ipv4), std::optional<quint64>(0x0A000002));
    // Unit 1 has a done line and unit 2 has none, so only unit 2 stays open.
    const QList<JournalEntry> open = ReservedWithoutOutcome(journal);
    QCOMPARE(open.size(), 1);
    QCOMPARE(open.first().unit, 2);
}

void CtlDecisionsTest::journalLinesReadBack()
{
    // A fixed UTC instant with a millisecond part, so the time field's text can be compared
    // exactly.
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(1'800'000'000'123, Qt::UTC);
    const QByteArray reserved = ReservedLine(3, "COM5", {{"converter_ip", "10.0.0.19"}, {"mac", "02-00-00-00-00-12"}}, time);
    QVERIFY(reserved.endsWith("}\n"));
    // Each journal line ends in exactly one newline, so lines can be appended and read one by one.
    QCOMPARE(reserved.count('\n'), 1);
    // The keys come out in the order event, unit, port, values, with the values in the order
    // given.
    QVERIFY(reserved.startsWith(R"({"event": "reserved", "unit": 3, "port": "COM5", "values": {"converter_ip": "10.0.0.19")"));
    // The quotes and the newline in the reason must survive JSON escaping and read back unchanged.
    const QByteArray failed = FailedLine(4, "COM6", 130, "Interrupted by \"SIGINT\".\n", {"converter_ip", "gateway"}, true, time);
    // The before and after values are passed as JSON text and stored as objects, as the after
    // check below shows.
    const QByteArray done = DoneLine(5, "COM5", "3916", R"({"converter_ip": "1.2.3.4"})", R"({"converter_ip": "10.0.0.19"})", time);
    const JournalContents journal = ReadJournal(reserved + failed + done);
    QVERIFY(journal.unreadableLines.isEmpty());
    QCOMPARE(journal.entries.size(), 3);
    const QJsonObject f = journal.entries[1].object;
    QCOMPARE(f.value("status").toInt(), 130);
    QCOMPARE(f.value("reason").toString(), QStringLiteral("Interrupted by \"SIGINT\".\n"));
    QCOMPARE(f.value("sent").toVariant().toStringList(), QStringList({"converter_ip", "gateway"}));
    QCOMPARE(f.value("reset").toBool(), true);
    // The milliseconds are kept, and the Z suffix marks UTC.
    QCOMPARE(f.value("time").toString(), QStringLiteral("2027-01-15T08:00:00.123Z"));
    const QJsonObject d = journal.entries[2].object;
    QCOMPARE(d.value("after").toObject().value("converter_ip").toString(), QStringLiteral("10.0.0.19"));
    QCOMPARE(d.value("device_id").toString(), QStringLiteral("3916"));
}

void CtlDecisionsTest::changeLines_data()
{
    QTest::addColumn<QByteArray>("planned");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("nothing changes") << FullReport << QStringList{};
    // 08081 reads as the same port 8081, so lines compare parsed values, not text.
    QTest::newRow("same bytes, other text") << QByteArray(FullReport).replace("Local port1: 8081", "Local port1:  08081")
                                            << QStringList{};
    // Each line is key: old -> new, in the order of the list; Server enable1 appears as
    // client_mode, a boolean.
    QTest::newRow("two keys") << QByteArray(FullReport).replace("IP : 10.1.2.3", "IP : 10.0.0.19").replace("Server enable1: YES", "Server enable1: NO")
                              << QStringList{"converter_ip: 10.1.2.3 -> 10.0.0.19", "client_mode: true -> false"};
}

void CtlDecisionsTest::changeLines()
{
    QFETCH(QByteArray, planned);
    QFETCH(QStringList, lines);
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
    // Two of the 12 settings passed to ConverterStateText in stateText; the sent keys are named in
    // order.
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
    // 12 is the total number of settings that every row's text counts against.
    QCOMPARE(ConverterStateText(stage, sent, 12), text);
}

// The answer to a first signal during the frames: what still goes out, and never a shorter
// wait than there is.
void CtlDecisionsTest::finishingText_data()
{
    QTest::addColumn<int>("settingsLeft");
    QTest::addColumn<int>("aboutMs");
    QTest::addColumn<QString>("rest");
    QTest::newRow("most of them") << 11 << 1200 << "11 more settings and RESET go out (about 1.2 s)";
    // With one setting left, the text uses the singular.
    QTest::newRow("one") << 1 << 200 << "1 more setting and RESET go out (about 0.2 s)";
    // 40 ms shows as 0.1 s: the time is rounded up to the next tenth. With 0 settings left, the
    // count clause drops out.
    QTest::newRow("only RESET, rounded up") << 0 << 40 << "RESET goes out (about 0.1 s)";
}

void CtlDecisionsTest::finishingText()
{
    QFETCH(int, settingsLeft);
    QFETCH(int, aboutMs);
    QFETCH(QString, rest);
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
    // Without the final CRLF, the Reset line counts as still arriving.
    QTest::newRow("last line still arriving") << FullReport.left(FullReport.size() - 2) << false;
    // Every field is needed, not only well-formed lines.
    QTest::newRow("a field missing") << QByteArray(FullReport).replace("Debug: NO\r\n", "") << false;
    QTest::newRow("nothing") << QByteArray() << false;
}

void CtlDecisionsTest::reportCompleteness()
{
    QFETCH(QByteArray, received);
    QFETCH(bool, complete);
    QCOMPARE(CarriesEveryField(received), complete);
}

QTEST_GUILESS_MAIN(CtlDecisionsTest)
#include "tst_ctl_decisions.moc"
