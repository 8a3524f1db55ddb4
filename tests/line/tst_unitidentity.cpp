/*
 * Tests three decisions about which unit is on the line, using reports parsed from text and never
 * a port. The first is whether received bytes form a whole report. The second is which field
 * problems stop a report from starting a unit. The third is which finished unit in a journal a
 * report matches. A fourth test checks how two reason texts join into sentences. The Done helper
 * builds journal done lines that hold FullReport as the values before and a given text as the
 * values read back, and ReadJournal turns those lines into the input for FinishedUnitReporting.
 */
#include "FullReport.h"
#include "converter/ReportOutput.h"
#include "journal/JournalLines.h"
#include "line/FinishedUnits.h"
#include "line/UnitIdentity.h"
#include "protocol/ReportCompleteness.h"
#include "protocol/Wording.h"

#include <QTest>

// How provision tells which unit is on the line, without a port: a whole report, values that
// pass the checks of given ones, and the journal's finished units known by what they report.
class CtlUnitIdentityTest : public QObject
{
    Q_OBJECT
private slots:
    void wholeReport_data();
    void wholeReport();
    void reportThatStartsNoUnit_data();
    void reportThatStartsNoUnit();
    void finishedUnitIsKnownByWhatItReports_data();
    void finishedUnitIsKnownByWhatItReports();
    void reasonsAreSentences_data();
    void reasonsAreSentences();
};

namespace {

// Reads Latin-1 bytes through protocol::ReadReport, so each case can be written as the raw text
// the converter sends.
protocol::ConverterReport Report(const QByteArray &text)
{
    return protocol::ReadReport(QString::fromLatin1(text));
}

// Builds a done line for the given unit on COM1 with FullReport as the values before and `after`
// as the values reported. The time is fixed at second 0 of the epoch, so every run makes the same
// bytes.
QByteArray Done(int unit, const char *deviceId, const QByteArray &after)
{
    return DoneLine({unit, QStringLiteral("COM1"), QString::fromLatin1(deviceId), {}}, ReportJsonLine(Report(FullReport)),
                    ReportJsonLine(Report(after)), QDateTime::fromSecsSinceEpoch(0));
}

} // namespace

void CtlUnitIdentityTest::wholeReport_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<bool>("whole");
    QTest::newRow("whole") << FullReport << true;
    // Blank lines after the last field still leave the report whole.
    QTest::newRow("whole, blanks after") << FullReport + "\r\n \r\n" << true;
    // The cut falls inside the MAC value, before its "-34-56" tail, so the report is not whole.
    QTest::newRow("cut in the MAC") << FullReport.left(FullReport.indexOf("-34-56")) << false;
    // Dropping the last three bytes shortens the final value, so the report is not whole.
    QTest::newRow("last value cut short") << FullReport.left(FullReport.size() - 3) << false;
    // Every field is there, but a line after them was cut short: it could win over its key.
    QTest::newRow("a line begun after the last") << FullReport + "MAC: 02-00-00-1" << false;
}

void CtlUnitIdentityTest::wholeReport()
{
    QFETCH(QByteArray, received);
    QFETCH(bool, whole);
    QCOMPARE(IsWholeReport(received), whole);
}

void CtlUnitIdentityTest::reportThatStartsNoUnit_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QStringList>("problems");
    // A good report gives an empty list. Each problem starts with the field key, then the quoted
    // text where one was read, then the reason.
    QTest::newRow("a good unit") << FullReport << QStringList{};
    QTest::newRow("MAC of five parts") << QByteArray(FullReport).replace("02-00-00-12-34-56", "02-00-00-12-3")
                                       << QStringList{"mac \"02-00-00-12-3\": expected six parts, XX-XX-XX-XX-XX-XX"};
    QTest::newRow("port past 65535") << QByteArray(FullReport).replace("Local port1: 8081", "Local port1: 80810")
                                     << QStringList{"local_port \"80810\": Enter the correct local port number"};
    // The line is removed with its CR LF, so the key is absent. That problem has no quoted value,
    // only "not in the report".
    QTest::newRow("no device id") << QByteArray(FullReport).replace("Device ID: 3915\r\n", "")
                                  << QStringList{"device_id: not in the report"};
}

void CtlUnitIdentityTest::reportThatStartsNoUnit()
{
    QFETCH(QByteArray, report);
    QFETCH(QStringList, problems);
    QCOMPARE(UnitReportProblems(Report(report)), problems);
}

void CtlUnitIdentityTest::finishedUnitIsKnownByWhatItReports_data()
{
    // These are the values as a unit reports them after being written: FullReport with a new IP
    // and a new MAC.
    const QByteArray written = QByteArray(FullReport).replace("IP : 10.1.2.3", "IP : 10.0.0.17").replace("02-00-00-12-34-56", "02-00-00-00-00-10");
    // Units 1 and 2 share device id 3915 and differ only in IP, .17 against .18. Unit 3's line is
    // written by hand with no reported values, and no row expects it to be found.
    const QByteArray journal = Done(1, "3915", written) + Done(2, "3915", QByteArray(written).replace("10.0.0.17", "10.0.0.18"))
                               + R"({"event": "done", "unit": 3, "port": "COM3", "device_id": "3915", "time": "t"})" "\n";
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<qint64>("unit"); // 0: none
    QTest::newRow("the values of a done unit") << journal << written << qint64(1);
    QTest::newRow("another done unit, same id") << journal << QByteArray(written).replace("10.0.0.17", "10.0.0.18") << qint64(2);
    // The device id may be a number that many units share: fresh values make a new unit.
    QTest::newRow("factory values, same id") << journal << FullReport << qint64(0);
    QTest::newRow("done values, other id") << journal << QByteArray(written).replace("Device ID: 3915", "Device ID: 3916")
                                           << qint64(0);
    // Only the MAC differs from unit 1's values, and no done line reported that MAC, so no unit
    // matches.
    QTest::newRow("a value no frame holds") << journal << QByteArray(written).replace("02-00-00-00-00-10", "02-00-00-00-00-1")
                                            << qint64(0);
    // Unit 4 reports the same values as unit 1 and comes later in the journal, so the later unit
    // is the one found.
    QTest::newRow("written again: the latest") << journal + Done(4, "3915", written) << written << qint64(4);
}

void CtlUnitIdentityTest::finishedUnitIsKnownByWhatItReports()
{
    QFETCH(QByteArray, journal);
    QFETCH(QByteArray, report);
    QFETCH(qint64, unit);
    // Returns an empty optional when no done line in the journal matches the report, and the unit
    // number maps that case to 0.
    const std::optional<FinishedUnit> finished = FinishedUnitReporting(ReadJournal(journal), Report(report));
    QCOMPARE(finished ? finished->unit : qint64(0), unit);
    // The device id is checked only when a unit is found. Every row that finds one uses id 3915.
    if (finished)
        QCOMPARE(finished->deviceId, QStringLiteral("3915"));
}

void CtlUnitIdentityTest::reasonsAreSentences_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("joined");
    // A first reason without a full stop gets one added before the second sentence.
    QTest::newRow("a reason without a stop") << "the converter reports other values than were sent"
                                             << "The converter was restarted."
                                             << "the converter reports other values than were sent. The converter was restarted.";
    // A first reason that already ends in a full stop gets no second stop.
    QTest::newRow("a reason with its stop") << "Interrupted by SIGINT." << "Nothing was sent."
                                            << "Interrupted by SIGINT. Nothing was sent.";
    // An empty first reason leaves only the second sentence, with no leading separator.
    QTest::newRow("no reason") << "" << "Nothing was sent." << "Nothing was sent.";
}

void CtlUnitIdentityTest::reasonsAreSentences()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, joined);
    QCOMPARE(JoinedSentences(first, second), joined);
}

QTEST_GUILESS_MAIN(CtlUnitIdentityTest)
#include "tst_unitidentity.moc"
