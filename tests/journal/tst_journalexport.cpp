/*
 * Tests the export side of the journal in two ways. First the pure functions get the fixed Shift
 * journal: UnitRows folds each unit's reserved, done and failed lines into one row,
 * ExportJsonLines and ExportCsv print the rows, and JournalSummary totals them by bench and key.
 * Then the program named by the VX3915_CTL environment variable is run through QProcess with
 * journal export, summary and import. The checks: it waits out another process's exclusive lock,
 * stops at SIGINT with exit code 130, refuses a missing file with exit code 2 without creating it,
 * and prints the same bytes as the pure functions for a long journal.
 */
#include "JournalFiles.h"

#include "journal/JournalExport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// journal export and summary from a small journal: one row per unit whatever its lines. Then
// vx3915-ctl's journal command on a file journal: read under its lock, never made.
class CtlJournalExportTest : public QObject
{
    Q_OBJECT
private slots:
    void oneRowPerUnit();
    void csvFollowsRfc4180();
    void csvCells_data();
    void csvCells();
    void summaryAccountsForTheShift();
    void commandWaitsForAWriter_data();
    void commandWaitsForAWriter();
    void missingJournalIsNotMade_data();
    void missingJournalIsNotMade();
    void commandPrintsTheJournalReadWhole_data();
    void commandPrintsTheJournalReadWhole();

private:
    // Each test or row names its own file in here; the directory is removed with the test object.
    QTemporaryDir files_;
};

namespace {

// Unit 1 done on bench a, unit 2 failed on bench b, unit 3 reserved and never ended (killed).
const QByteArray Shift =
    R"({"event": "reserved", "unit": 1, "port": "COM1", "device_id": "3915", "bench": "a", "values": {"converter_ip": "10.0.0.17", "mac": "02-00-00-00-00-10"}, "sequenced": ["converter_ip", "mac"], "time": "2026-12-01T08:00:00.000Z"})" "\n"
    R"({"event": "reserved", "unit": 2, "port": "COM2", "device_id": "3916", "bench": "b", "values": {"converter_ip": "10.0.0.18", "mac": "02-00-00-00-00-11"}, "sequenced": ["converter_ip", "mac"], "time": "2026-12-01T08:10:00.000Z"})" "\n"
    R"({"event": "done", "unit": 1, "port": "COM1", "device_id": "3915", "bench": "a", "before": {"converter_ip": "192.168.1.3", "local_port": 23}, "after": {"converter_ip": "10.0.0.17", "local_port": 23, "client_mode": true}, "time": "2026-12-01T08:30:00.000Z"})" "\n"
    R"({"event": "failed", "unit": 2, "port": "COM2", "device_id": "3916", "bench": "b", "status": 5, "reason": "no answer, after RESET", "sent": [], "reset": true, "time": "2026-12-01T08:11:00.000Z"})" "\n"
    R"({"event": "reserved", "unit": 3, "port": "COM1", "device_id": "3917", "bench": "a", "values": {"converter_ip": "10.0.0.19", "mac": "02-00-00-00-00-12"}, "sequenced": ["converter_ip", "mac"], "time": "2026-12-01T09:00:00.000Z"})" "\n";

// vx3915-ctl, run to its end unless told otherwise.
struct Ctl {
    QProcess process;
    // Standard error gathered so far; saidSoFar and finish both append to it, so nothing read once
    // is lost.
    QByteArray err;

    // The program starts at construction; its path comes from the VX3915_CTL environment variable.
    explicit Ctl(const QStringList &arguments) { process.start(qEnvironmentVariable("VX3915_CTL"), arguments); }
    bool saidSoFar(const char *text)
    {
        err += process.readAllStandardError();
        return err.contains(text);
    }
    bool finish()
    {
        // Waits up to 60 s; a crash or a kill counts as not finished, but a nonzero exit code does
        // not, so the tests check exitCode themselves.
        const bool finished = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
        err += process.readAllStandardError();
        return finished;
    }
};

} // namespace

void CtlJournalExportTest::oneRowPerUnit()
{
    // Five lines for three units give three rows.
    const QList<UnitRow> rows = UnitRows(ReadJournal(Shift));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].state, QStringLiteral("done"));
    // reserved lists the unit's reserved values as key=value pairs joined by spaces.
    QCOMPARE(rows[0].reserved, QStringLiteral("converter_ip=10.0.0.17 mac=02-00-00-00-00-10"));
    QCOMPARE(rows[0].endTime, QStringLiteral("2026-12-01T08:30:00.000Z"));
    QCOMPARE(rows[1].state, QStringLiteral("failed"));
    QCOMPARE(rows[1].status, QStringLiteral("5"));
    QCOMPARE(rows[2].state, QStringLiteral("reserved"));
    // Unit 3 never got an outcome, so its row has no end time.
    QVERIFY(rows[2].endTime.isEmpty());

    const QList<QByteArray> lines = ExportJsonLines(rows).split('\n');
    const QJsonObject first = QJsonDocument::fromJson(lines[0]).object();
    QCOMPARE(first.value("unit").toInteger(), 1);
    QCOMPARE(first.value("bench").toString(), QStringLiteral("a"));
    // The done line's before object becomes columns named key_before, and its after object
    // key_after.
    QCOMPARE(first.value("converter_ip_before").toString(), QStringLiteral("192.168.1.3"));
    QCOMPARE(first.value("local_port_after").toInt(), 23);
    // Every row object carries every export column, filled or not.
    QCOMPARE(first.keys().size(), ExportColumns().size());
}

void CtlJournalExportTest::csvFollowsRfc4180()
{
    const QByteArray csv = ExportCsv(UnitRows(ReadJournal(Shift)));
    const QList<QByteArray> lines = csv.split('\n');
    // Lines end in CRLF, the last one too: a header and three rows give 4.
    QVERIFY(csv.endsWith("\r\n"));
    QCOMPARE(csv.count("\r\n"), 4);
    QVERIFY(lines[0].startsWith("unit,bench,port,device_id,state,status,reason,reserved_time,end_time,reserved,"
                                "converter_ip_before,converter_ip_after,"));
    QVERIFY(lines[0].endsWith("client_mode_before,client_mode_after\r"));
    // 10 fixed columns, then a before and an after column for each of 12 keys: 34 cells, 33
    // commas.
    QCOMPARE(lines[0].count(','), 10 + 2 * 12 - 1);
    QVERIFY(lines[1].startsWith("1,a,COM1,3915,done,,,2026-12-01T08:00:00.000Z,2026-12-01T08:30:00.000Z,"
                                "converter_ip=10.0.0.17 mac=02-00-00-00-00-10,192.168.1.3,10.0.0.17,"));
    // Unit 1's before has no client_mode, so the row ends with an empty before cell and true
    // after.
    QVERIFY(lines[1].endsWith(",,true\r"));
    // A cell holding a comma is quoted; the failed unit's status and reason fill their cells.
    QVERIFY(lines[2].startsWith("2,b,COM2,3916,failed,5,\"no answer, after RESET\","));
}

void CtlJournalExportTest::csvCells_data()
{
    QTest::addColumn<QString>("deviceId");
    QTest::addColumn<QByteArray>("cell");
    QTest::newRow("plain") << "3915" << QByteArray("3915");
    // A quote inside is doubled and the whole cell is quoted.
    QTest::newRow("quote") << "39\"15" << QByteArray("\"39\"\"15\"");
    QTest::newRow("line break") << "39\n15" << QByteArray("\"39\n15\"");
    // A spreadsheet would run these as formulas.
    QTest::newRow("formula =") << "=HYPERLINK(\"x\")" << QByteArray("\"'=HYPERLINK(\"\"x\"\")\"");
    QTest::newRow("formula +") << "+1" << QByteArray("'+1");
    QTest::newRow("formula -") << "-1" << QByteArray("'-1");
    QTest::newRow("formula @") << "@SUM(A1)" << QByteArray("'@SUM(A1)");
}

void CtlJournalExportTest::csvCells()
{
    QFETCH(QString, deviceId);
    QFETCH(QByteArray, cell);
    UnitRow row;
    row.unit = 7;
    row.deviceId = deviceId;
    const QByteArray csv = ExportCsv({row});
    // The row starts after the header's CRLF.
    const QByteArray line = csv.mid(csv.indexOf("\r\n") + 2);
    // Unit 7, then empty bench and port, then the device id as the fourth cell.
    QVERIFY2(line.startsWith("7,,," + cell + ","), line.constData());
}

void CtlJournalExportTest::summaryAccountsForTheShift()
{
    const QString summary = JournalSummary(UnitRows(ReadJournal(Shift)));
    QVERIFY2(summary.contains("units: 3\n"), qPrintable(summary));
    // Bench a: one done in the hour from 08:00 to 09:00.
    QVERIFY2(summary.contains("bench a: 1 done, 0 failed, from 2026-12-01T08:00:00Z to 2026-12-01T09:00:00Z, 1.0 units an hour"),
             qPrintable(summary));
    // A failed unit counts for its bench, but not as done.
    QVERIFY2(summary.contains("bench b: 0 done, 1 failed"), qPrintable(summary));
    // Per sequenced key, the lowest and highest value reserved, unit 3's included though it has no
    // outcome.
    QVERIFY2(summary.contains("converter_ip: 10.0.0.17 to 10.0.0.19\n"), qPrintable(summary));
    QVERIFY2(summary.contains("mac: 02-00-00-00-00-10 to 02-00-00-00-00-12\n"), qPrintable(summary));
    // Units reserved without an outcome are counted and named.
    QVERIFY2(summary.contains("reserved without outcome: 1 (unit 3)\n"), qPrintable(summary));
    // Failures are grouped by reason with their count.
    QVERIFY2(summary.contains("failed 1 time: no answer, after RESET\n"), qPrintable(summary));
}

void CtlJournalExportTest::commandWaitsForAWriter_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("lock");       // another process's: LOCK_EX a writer's, LOCK_SH a reader's
    QTest::addColumn<bool>("interrupt"); // SIGINT during the wait; else the writer lets go

    QTest::newRow("export, stopped") << "export" << LOCK_EX << true;
    QTest::newRow("summary, stopped") << "summary" << LOCK_EX << true;
    QTest::newRow("export, once the writer is done") << "export" << LOCK_EX << false;
    // A shared lock is another reader's: the command reads beside it without waiting.
    QTest::newRow("summary beside another reader") << "summary" << LOCK_SH << false;
}

// A writer's line is read whole or not at all; the operator who will not wait stops with nothing
// printed.
void CtlJournalExportTest::commandWaitsForAWriter()
{
    QFETCH(QString, action);
    QFETCH(int, lock);
    QFETCH(bool, interrupt);
    // A file per row, named after the data tag, so each row's lock is its own.
    const QString path = files_.filePath(QStringLiteral("held-%1.jsonl").arg(QTest::currentDataTag()));
    QVERIFY(WriteFile(path, Shift));
    HeldLock other(path, lock);
    QVERIFY(other.locked());

    Ctl ctl({"journal", action, path});
    QVERIFY(ctl.process.waitForStarted(10000));
    if (lock == LOCK_EX) {
        // Standard error is polled for up to 10 s for the waiting notice; only then has the wait
        // surely begun.
        QTRY_VERIFY2_WITH_TIMEOUT(ctl.saidSoFar("which holds the journal's lock"), ctl.err.constData(), 10000);
        // It has not given up by itself while waiting.
        QCOMPARE(ctl.process.state(), QProcess::Running);
        if (interrupt)
            ::kill(pid_t(ctl.process.processId()), SIGINT);
        else
            other.release();
    }
    QVERIFY(ctl.finish());
    const QByteArray out = ctl.process.readAllStandardOutput();
    if (interrupt) {
        // 130 is 128 plus SIGINT's number 2, the code shells give a process ended by that signal.
        QCOMPARE(ctl.process.exitCode(), 130);
        QCOMPARE(out, QByteArray());
        QVERIFY2(ctl.err.contains("the wait for its lock was ended: Interrupted by SIGINT."), ctl.err.constData());
    } else {
        QVERIFY2(ctl.process.exitCode() == 0, ctl.err.constData());
        const QList<UnitRow> rows = UnitRows(ReadJournal(Shift));
        // The output is exactly what the pure functions make of the same journal.
        QCOMPARE(out, action == "summary" ? JournalSummary(rows).toUtf8() : ExportJsonLines(rows));
    }
    // Beside a reader there is no waiting notice at all.
    if (lock == LOCK_SH)
        QVERIFY2(!ctl.err.contains("waiting"), ctl.err.constData());
    // The command only read: the journal keeps its bytes.
    QCOMPARE(ReadFile(path), Shift);
}

void CtlJournalExportTest::missingJournalIsNotMade_data()
{
    QTest::addColumn<QStringList>("arguments"); // JOURNAL: the missing file

    QTest::newRow("export") << QStringList{"journal", "export", "JOURNAL"};
    QTest::newRow("summary") << QStringList{"journal", "summary", "JOURNAL"};
    // The file is read before the database is reached.
    QTest::newRow("import") << QStringList{"journal", "import", "JOURNAL", "host=/nonexistent dbname=none"};
}

void CtlJournalExportTest::missingJournalIsNotMade()
{
    QFETCH(QStringList, arguments);
    const QString path = files_.filePath(QStringLiteral("missing-%1.jsonl").arg(QTest::currentDataTag()));
    // The placeholder becomes a path in the temporary directory that does not exist.
    arguments.replace(arguments.indexOf("JOURNAL"), path);
    Ctl ctl(arguments);
    QVERIFY(ctl.finish());
    // Exit code 2, with nothing on standard output.
    QCOMPARE(ctl.process.exitCode(), 2);
    QCOMPARE(ctl.process.readAllStandardOutput(), QByteArray());
    QVERIFY2(ctl.err.contains(QStringLiteral("journal %1: cannot be read: no such file").arg(path).toUtf8()), ctl.err.constData());
    // Reading must not have created the file.
    QVERIFY(!QFileInfo::exists(path));
}

void CtlJournalExportTest::commandPrintsTheJournalReadWhole_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");

    QTest::newRow("json lines") << QStringList{"export"} << "jsonl";
    QTest::newRow("csv") << QStringList{"export", "--csv"} << "csv";
    QTest::newRow("summary") << QStringList{"summary"} << "summary";
}

// The command once read the file at once and printed what the pure functions make of it; read in
// pieces, it prints the same bytes, and says the same of lines cut off.
void CtlJournalExportTest::commandPrintsTheJournalReadWhole()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    const QString path = files_.filePath("long.jsonl");
    const QByteArray text = LongJournal();
    QVERIFY(WriteFile(path, text));
    const JournalContents whole = ReadJournal(text);
    const QList<UnitRow> rows = UnitRows(whole);
    const QByteArray expected = output == "summary" ? JournalSummary(rows).toUtf8()
                                : output == "csv"   ? ExportCsv(rows)
                                                    : ExportJsonLines(rows);

    // Arguments are journal, the action, the path, then any option after it, as in journal export
    // PATH --csv.
    Ctl ctl(QStringList{"journal"} + arguments.mid(0, 1) + QStringList{path} + arguments.mid(1));
    QVERIFY(ctl.finish());
    QVERIFY2(ctl.process.exitCode() == 0, ctl.err.constData());
    const QByteArray out = ctl.process.readAllStandardOutput();
    // Sizes go through QCOMPARE and the bytes through QVERIFY, so a failure prints two numbers,
    // not megabytes of output.
    QCOMPARE(out.size(), expected.size());
    QVERIFY(out == expected);
    QCOMPARE(whole.unreadableLines.size(), 2);
    // Exactly one cannot be read message per unreadable line, each naming its line number.
    QCOMPARE(ctl.err.count("cannot be read"), whole.unreadableLines.size());
    for (const qint64 line : whole.unreadableLines) {
        const QString said = QStringLiteral("journal %1: line %2 cannot be read (cut off?); it is skipped.").arg(path).arg(line);
        QVERIFY2(ctl.err.contains(said.toUtf8()), ctl.err.constData());
    }
    // The command left the file as it was written.
    QCOMPARE(ReadFile(path), text);
}

QTEST_GUILESS_MAIN(CtlJournalExportTest)
#include "tst_journalexport.moc"
