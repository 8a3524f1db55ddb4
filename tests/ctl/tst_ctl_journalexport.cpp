/*
 * Tests how a journal is read and grouped into one row per unit, and the two exports built from
 * those rows: JSON lines with a key for every export column, and CSV with CRLF line ends, quoted
 * cells and a guard against formulas. Every test starts from the same five-line shift through
 * ReadJournal and then UnitRows, so the row order and fields checked in one test hold for the
 * others. The summary test checks the per-bench counts and hourly rate, the value ranges, the open
 * reservations and the failure reasons.
 */
#include "ctl/core/JournalExport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// journal export and summary from a small journal: one row per unit whatever its lines.
class CtlJournalExportTest : public QObject
{
    Q_OBJECT
private slots:
    void oneRowPerUnit();
    void csvFollowsRfc4180();
    void csvCells_data();
    void csvCells();
    void summaryAccountsForTheShift();
};

namespace {

// Unit 1 done on bench a, unit 2 failed on bench b, unit 3 reserved and never ended (killed).
const QByteArray Shift =
    R"({"event": "reserved", "unit": 1, "port": "COM1", "device_id": "3915", "bench": "a", "values": {"converter_ip": "10.0.0.17", "mac": "02-00-00-00-00-10"}, "sequenced": ["converter_ip", "mac"], "time": "2026-12-01T08:00:00.000Z"})" "\n"
    R"({"event": "reserved", "unit": 2, "port": "COM2", "device_id": "3916", "bench": "b", "values": {"converter_ip": "10.0.0.18", "mac": "02-00-00-00-00-11"}, "sequenced": ["converter_ip", "mac"], "time": "2026-12-01T08:10:00.000Z"})" "\n"
    R"({"event": "done", "unit": 1, "port": "COM1", "device_id": "3915", "bench": "a", "before": {"converter_ip": "192.168.1.3", "local_port": 23}, "after": {"converter_ip": "10.0.0.17", "local_port": 23, "client_mode": true}, "time": "2026-12-01T08:30:00.000Z"})" "\n"
    R"({"event": "failed", "unit": 2, "port": "COM2", "device_id": "3916", "bench": "b", "status": 5, "reason": "no answer, after RESET", "sent": [], "reset": true, "time": "2026-12-01T08:11:00.000Z"})" "\n"
    R"({"event": "reserved", "unit": 3, "port": "COM1", "device_id": "3917", "bench": "a", "values": {"converter_ip": "10.0.0.19", "mac": "02-00-00-00-00-12"}, "sequenced": ["converter_ip", "mac"], "time": "2026-12-01T09:00:00.000Z"})" "\n";

} // namespace

void CtlJournalExportTest::oneRowPerUnit()
{
    // Five lines give three rows. Unit 1's reserved and done lines merge, and so do unit 2's
    // reserved and failed lines. Unit 3 has only its reservation, so its end time stays empty.
    const QList<UnitRow> rows = UnitRows(ReadJournal(Shift));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].state, QStringLiteral("done"));
    // The reserved cell joins the reserved values as name=value pairs, separated by spaces, in the
    // order they had on the reserved line.
    QCOMPARE(rows[0].reserved, QStringLiteral("converter_ip=10.0.0.17 mac=02-00-00-00-00-10"));
    QCOMPARE(rows[0].endTime, QStringLiteral("2026-12-01T08:30:00.000Z"));
    QCOMPARE(rows[1].state, QStringLiteral("failed"));
    QCOMPARE(rows[1].status, QStringLiteral("5"));
    QCOMPARE(rows[2].state, QStringLiteral("reserved"));
    QVERIFY(rows[2].endTime.isEmpty());

    const QList<QByteArray> lines = ExportJsonLines(rows).split('\n');
    const QJsonObject first = QJsonDocument::fromJson(lines[0]).object();
    QCOMPARE(first.value("unit").toInteger(), 1);
    QCOMPARE(first.value("bench").toString(), QStringLiteral("a"));
    QCOMPARE(first.value("converter_ip_before").toString(), QStringLiteral("192.168.1.3"));
    QCOMPARE(first.value("local_port_after").toInt(), 23);
    // Every column appears as a key even where the row has no value for it, so the key count
    // equals the column count.
    QCOMPARE(first.keys().size(), ExportColumns().size());
}

void CtlJournalExportTest::csvFollowsRfc4180()
{
    const QByteArray csv = ExportCsv(UnitRows(ReadJournal(Shift)));
    const QList<QByteArray> lines = csv.split('\n');
    QVERIFY(csv.endsWith("\r\n"));
    // A header and three rows, each ending in CRLF, give four CRLF pairs. Splitting on '\n' leaves
    // a '\r' at each line's end, which is why the endsWith checks include it.
    QCOMPARE(csv.count("\r\n"), 4);
    QVERIFY(lines[0].startsWith("unit,bench,port,device_id,state,status,reason,reserved_time,end_time,reserved,"
                                "converter_ip_before,converter_ip_after,"));
    QVERIFY(lines[0].endsWith("client_mode_before,client_mode_after\r"));
    // There are ten fixed columns, then a before and an after column for each of 12 settings: 34
    // cells, so 33 commas.
    QCOMPARE(lines[0].count(','), 10 + 2 * 12 - 1);
    QVERIFY(lines[1].startsWith("1,a,COM1,3915,done,,,2026-12-01T08:00:00.000Z,2026-12-01T08:30:00.000Z,"
                                "converter_ip=10.0.0.17 mac=02-00-00-00-00-10,192.168.1.3,10.0.0.17,"));
    // Unit 1's done line has client_mode only in "after", so its before cell is empty and its
    // after cell is true.
    QVERIFY(lines[1].endsWith(",,true\r"));
    // The reason holds a comma, so its cell is quoted.
    QVERIFY(lines[2].startsWith("2,b,COM2,3916,failed,5,\"no answer, after RESET\","));
}

void CtlJournalExportTest::csvCells_data()
{
    QTest::addColumn<QString>("deviceId");
    QTest::addColumn<QByteArray>("cell");
    // Each case pairs a device_id with the cell it must become. A quote is doubled and the whole
    // cell quoted, and a line break stays inside quotes.
    QTest::newRow("plain") << "3915" << QByteArray("3915");
    QTest::newRow("quote") << "39\"15" << QByteArray("\"39\"\"15\"");
    QTest::newRow("line break") << "39\n15" << QByteArray("\"39\n15\"");
    // A spreadsheet would run these as formulas.
    QTest::newRow("formula =") << "=HYPERLINK(\"x\")" << QByteArray("\"'=HYPERLINK(\"\"x\"\")\"");
    // A leading +, - or @ gets an apostrophe in front. With no quote or line break the cell stays
    // unquoted, while the = case also holds quotes and so is quoted after the apostrophe is added.
    QTest::newRow("formula +") << "+1" << QByteArray("'+1");
    QTest::newRow("formula -") << "-1" << QByteArray("'-1");
    QTest::newRow("formula @") << "@SUM(A1)" << QByteArray("'@SUM(A1)");
}

void CtlJournalExportTest::csvCells()
{
    QFETCH(QString, deviceId);
    QFETCH(QByteArray, cell);
    UnitRow row;
    // Only unit and device_id are set. With bench and port empty, the device id is the fourth
    // cell, after "7,,,".
    row.unit = 7;
    row.deviceId = deviceId;
    const QByteArray csv = ExportCsv({row});
    // Skips the header: the row starts after the first CRLF.
    const QByteArray line = csv.mid(csv.indexOf("\r\n") + 2);
    QVERIFY2(line.startsWith("7,,," + cell + ","), line.constData());
}

void CtlJournalExportTest::summaryAccountsForTheShift()
{
    const QString summary = JournalSummary(UnitRows(ReadJournal(Shift)));
    // All three units are counted, including unit 3, which never ended.
    QVERIFY2(summary.contains("units: 3\n"), qPrintable(summary));
    // Bench a: one done in the hour from 08:00 to 09:00.
    QVERIFY2(summary.contains("bench a: 1 done, 0 failed, from 2026-12-01T08:00:00Z to 2026-12-01T09:00:00Z, 1.0 units an hour"),
             qPrintable(summary));
    QVERIFY2(summary.contains("bench b: 0 done, 1 failed"), qPrintable(summary));
    // A range runs over all reserved values, unit 3's open reservation included, so it ends at
    // 10.0.0.19.
    QVERIFY2(summary.contains("converter_ip: 10.0.0.17 to 10.0.0.19\n"), qPrintable(summary));
    QVERIFY2(summary.contains("mac: 02-00-00-00-00-10 to 02-00-00-00-00-12\n"), qPrintable(summary));
    // Unit 3 has a reserved line but neither a done nor a failed line.
    QVERIFY2(summary.contains("reserved without outcome: 1 (unit 3)\n"), qPrintable(summary));
    QVERIFY2(summary.contains("failed 1 time: no answer, after RESET\n"), qPrintable(summary));
}

QTEST_GUILESS_MAIN(CtlJournalExportTest)
#include "tst_ctl_journalexport.moc"
