/*
 * Tests how a write to the converter is planned from a report that was read back from it.
 * PlanWrite weighs a report parsed by ReadReport against a SettingsInput built with AddSetting or
 * AddJsonObject. It returns problems, the frames to send, the settings kept and the host settings
 * to use after the write. CheckGivenValues sets aside the read-only keys that come from a file and
 * leaves a note about them. Differences compares two reports by the bytes their frames would
 * carry, not by their text. Every data row starts from FullReport and changes or removes single
 * lines of it.
 */
#include "converter/WritePlan.h"

#include <QTest>

using protocol::ConverterReport;
using protocol::ReadReport;

// The checks and the comparison of write, on reports written by hand.
class WritePlanTest : public QObject
{
    Q_OBJECT
private slots:
    void planOverTheConvertersSettings_data();
    void planOverTheConvertersSettings();
    void macNowIsTheGeneratedMac();
    void aFilesReadOnlyKeysAreLeftAlone();
    void differencesCompareTheFramesBytes_data();
    void differencesCompareTheFramesBytes();
};

namespace {

// A report with a line for every field; lines end in CRLF, and some names carry a space before the
// colon, as in "IP :".
const QString FullReport = QStringLiteral("IP : 10.1.2.3\r\nGateIP: 10.1.2.1\r\nMask: 255.255.0.0\r\n"
                                          "MAC: 02-00-00-12-34-56\r\nDevice ID: 3915\r\nProtocol: UDP\r\n"
                                          "Baudrate: 115200bps\r\nParity: Even\r\nDebug: NO\r\n"
                                          "Local port1: 8081\r\nServer IP1: 10.1.2.100\r\n"
                                          "Server IP2: 0.0.0.0\r\nServer port1: 8082\r\n"
                                          "Server enable1: YES\r\nReset: 60\r\n");

// Each assignment is given a null time, which is enough because no row built here asks for
// mac=now.
SettingsInput Sets(const QStringList &assignments)
{
    SettingsInput input;
    for (const QString &assignment : assignments)
        AddSetting(input, assignment, QDateTime());
    return input;
}

} // namespace

void WritePlanTest::planOverTheConvertersSettings_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("assignments");
    QTest::addColumn<QStringList>("problems");

    QTest::newRow("as the converter has it") << FullReport << QStringList{} << QStringList{};
    // A read-only key may be named, as long as its value equals the one the converter reports.
    QTest::newRow("read-only key with the converter's value") << FullReport << QStringList{"device_id=3915"}
                                                              << QStringList{};
    // A field missing from the report is a problem until a value for it is given, as the next row
    // shows.
    QTest::newRow("a field the converter did not report")
        << QString(FullReport).remove(QStringLiteral("MAC: 02-00-00-12-34-56\r\n")) << QStringList{}
        << QStringList{"mac: the converter did not report it; give its value"};
    QTest::newRow("given, it is no problem")
        << QString(FullReport).remove(QStringLiteral("MAC: 02-00-00-12-34-56\r\n"))
        << QStringList{"mac=02-00-00-00-00-01"} << QStringList{};
    // Reported values go through the same range checks as given ones, so 70000 minutes is refused
    // even though nobody typed it.
    QTest::newRow("reported value the checks refuse") << QString(FullReport).replace("Reset: 60", "Reset: 70000")
                                                      << QStringList{}
                                                      << QStringList{"reset_minutes \"70000\": Reset interval can not be greater than 65535 minutes"};
    // A report cut short on the line: the MAC's frame would pad the missing part with zeros.
    QTest::newRow("reported MAC cut short") << QString(FullReport).replace("02-00-00-12-34-56", "02-00-00-12-3")
                                            << QStringList{"converter_ip=10.1.2.4"}
                                            << QStringList{"mac \"02-00-00-12-3\": expected six parts, XX-XX-XX-XX-XX-XX"};
    QTest::newRow("given over a MAC cut short") << QString(FullReport).replace("02-00-00-12-34-56", "02-00-00-12-3")
                                                << QStringList{"mac=02-00-00-00-00-01"} << QStringList{};
    // One problem is listed for each bad value, in the order the assignments were given, not in
    // the order of the fields.
    QTest::newRow("wrong kinds of value") << FullReport << QStringList{"local_port=80x", "client_mode=maybe", "parity=Mark"}
                                          << QStringList{"local_port \"80x\": expected a whole number",
                                                         "client_mode \"maybe\": expected true or false",
                                                         "parity \"Mark\": expected one of None, Even, Odd"};
}

void WritePlanTest::planOverTheConvertersSettings()
{
    QFETCH(QString, report);
    QFETCH(QStringList, assignments);
    QFETCH(QStringList, problems);
    const WritePlan plan = PlanWrite(ReadReport(report), Sets(assignments));
    QCOMPARE(plan.problems, problems);
    if (problems.isEmpty()) {
        // Twelve frames, one for each field the window writes; RESET is not counted among them.
        QCOMPARE(plan.frames.size(), 12);
        QVERIFY(plan.frames[0].endsWith(QByteArray::fromHex("0d0a200a010203"))); // SETLIP 10.1.2.3
        // The next settings come from the report: speed code 8 for 115200 and parity code 1 for
        // Even, the same code At1200Even uses in the session tests.
        QCOMPARE(plan.next, (HostSettings{8, 1}));                              // 115200 Even
    }
}

// A backup of another unit onto a replacement: its device_id and the rest of the read-only
// keys differ, and are the new unit's own.
void WritePlanTest::aFilesReadOnlyKeysAreLeftAlone()
{
    SettingsInput input;
    // Three of these keys are read-only and one, local_port, is writable; the file's device_id
    // differs from the 3915 the converter reports.
    AddJsonObject(input, R"({"device_id": "2001", "debug": "YES", "local_port": 9000, "server_ip2": "1.2.3.4"})",
                  QStringLiteral("backup.json"));
    // The read-only keys from the file are set aside with a single note naming the file, instead
    // of being raised as problems.
    CheckGivenValues(input);
    QCOMPARE(input.problems, QStringList());
    QCOMPARE(input.notes, QStringList{"backup.json: device_id, debug and server_ip2 left as the converter has them (read-only)."});
    const WritePlan plan = PlanWrite(ReadReport(FullReport), input);
    QCOMPARE(plan.problems, QStringList());
    // The kept device_id is the converter's own, while local_port takes the file's 9000.
    QCOMPARE(plan.settings.find(protocol::ReportField::DeviceId)->value, QStringLiteral("3915"));
    QCOMPARE(plan.settings.find(protocol::ReportField::LocalPort)->value, QStringLiteral("9000"));

    // Asked for by name, a read-only key that differs is still refused.
    AddSetting(input, QStringLiteral("device_id=2001"), QDateTime());
    QCOMPARE(PlanWrite(ReadReport(FullReport), input).problems,
             QStringList{"device_id \"2001\": read-only, and the converter reports \"3915\""});
}

void WritePlanTest::macNowIsTheGeneratedMac()
{
    SettingsInput input;
    // mac=now turns the given time into the MAC as year, month, day, hour, minute and second, two
    // digits each: 2026-12-13 01:02:03 becomes 26-12-13-01-02-03.
    AddSetting(input, QStringLiteral("mac=now"), QDateTime(QDate(2026, 12, 13), QTime(1, 2, 3)));
    QCOMPARE(input.problems, QStringList());
    QCOMPARE(input.updates.size(), 1);
    QCOMPARE(input.updates[0].value, QStringLiteral("26-12-13-01-02-03"));
}

void WritePlanTest::differencesCompareTheFramesBytes_data()
{
    QTest::addColumn<QString>("reportedAfter");
    QTest::addColumn<QStringList>("differences");

    QTest::newRow("same values") << FullReport << QStringList{};
    // "2-0-0-12-34-56" encodes to the same six bytes as "02-00-00-12-34-56", so it counts as no
    // difference.
    QTest::newRow("same bytes, other text") << QString(FullReport).replace("MAC: 02-00-00-12-34-56", "MAC: 2-0-0-12-34-56")
                                            << QStringList{};
    // Each difference quotes the first report's value as what was sent and the second report's
    // value as what the converter now has.
    QTest::newRow("a value differs") << QString(FullReport).replace("Local port1: 8081", "Local port1: 8080")
                                     << QStringList{"local_port: sent \"8081\", the converter reports \"8080\""};
    QTest::newRow("a value is missing") << QString(FullReport).remove(QStringLiteral("Server enable1: YES\r\n"))
                                        << QStringList{"client_mode: sent true, the converter reports nothing"};
}

void WritePlanTest::differencesCompareTheFramesBytes()
{
    QFETCH(QString, reportedAfter);
    QFETCH(QStringList, differences);
    // The first report stands for what write sent and the second for what the converter reports
    // after it.
    QCOMPARE(Differences(ReadReport(FullReport), ReadReport(reportedAfter)), differences);
}

QTEST_GUILESS_MAIN(WritePlanTest)
#include "tst_writeplan.moc"
