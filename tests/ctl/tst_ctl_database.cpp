/*
 * Runs provision and the journal commands against one PostgreSQL server started for the whole test
 * case, with simulated converters on COMn pseudo-terminals. init drops the vx3915_journal schema
 * before each test, so every test starts empty and the program must create its tables itself.
 * Tests follow each run's standard error through ProvisionProcess, then check the result by
 * querying the events, units, handed_out and imports tables directly. Tests that stop and restart
 * the server rely on the spool kept under XDG_STATE_HOME, which initTestCase points at the test's
 * own temporary folder.
 */
#include "CtlRun.h"
#include "DeviceDir.h"
#include "PostgresServer.h"
#include "ProvisionProcess.h"
#include "SimConverter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

// provision with its journal in a real PostgreSQL server: benches side by side on one pool, a
// bench killed mid-unit, the server gone mid-run, and the password kept out of sight.
class CtlDatabaseTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void threeBenchesShareOnePool();
    void killedBenchIsToldAtItsNextStart();
    void serverAwayMidRunLosesNothing();
    void unreachableServerExitsWithItsReason();
    void passwordIsNeverShown();
    void importedFileJournalGoesOnInTheDatabase();
    void databaseNeverHandsAValueOutTwice();
    void interruptEndsTheWaitForTheDatabase();

private:
    // Lives for the whole test case. Tests that stop it must start it again, because the tests
    // after them need it running.
    std::unique_ptr<PostgresServer> server_;
    // The program's state folder for this test, spool files included, removed when the test object
    // is destroyed.
    QTemporaryDir state_;
};

namespace {

// Simulator options given to every simulated converter here, setting its restart to one second.
const QStringList QuickRestart{"--restart-ms", "1000"};

// "reserved 1", "done 1", ... as the database holds them, in order.
QStringList Events(PostgresServer &server)
{
    // The query returns rows as text lines; SkipEmptyParts turns an empty table into an empty
    // list.
    return server.query("SELECT event || ' ' || unit FROM vx3915_journal.events ORDER BY id").split('\n', Qt::SkipEmptyParts);
}

int DoneOn(const QString &err, const QString &port)
{
    // Counts lines of the form "PORT: unit N done" in the error text so far. The pool test uses
    // the count to tell when a unit on that port has finished.
    return int(err.count(QRegularExpression(QStringLiteral("%1: unit \\d+ done").arg(port))));
}

} // namespace

void CtlDatabaseTest::initTestCase()
{
    // If the server does not start, initTestCase fails and QTest skips every test.
    server_ = std::make_unique<PostgresServer>();
    QVERIFY2(server_->ready(), qPrintable(server_->errorString()));
    // The spool goes beside the program's state: here, the test's.
    qputenv("XDG_STATE_HOME", state_.path().toLocal8Bit());
}

void CtlDatabaseTest::init()
{
    // CASCADE drops the tables along with the schema.
    server_->query("DROP SCHEMA IF EXISTS vx3915_journal CASCADE");
}

void CtlDatabaseTest::threeBenchesShareOnePool()
{
    DeviceDir devices;
    std::vector<std::unique_ptr<SimConverter>> sims;
    for (int n = 1; n <= 6; ++n) {
        sims.push_back(std::make_unique<SimConverter>());
        QVERIFY2(sims.back()->startAsCom(devices, n, QuickRestart), qPrintable(sims.back()->errorString()));
    }
    // Started together on an empty database: each creates the tables unless another did.
    std::vector<std::unique_ptr<ProvisionProcess>> benches;
    // Bench b takes COM(2b+1) and COM(2b+2): bench 0 has COM1 and COM2, bench 2 has COM5 and COM6.
    // Each bench hands out values from the same two --next sequences.
    for (int bench = 0; bench < 3; ++bench) {
        benches.push_back(std::make_unique<ProvisionProcess>(QStringList{
            "--port", QStringLiteral("COM%1").arg(2 * bench + 1), "--port", QStringLiteral("COM%1").arg(2 * bench + 2),
            "--journal", server_->connection(), "--bench", QStringLiteral("bench-%1").arg(bench), "--next",
            "converter_ip=10.0.0.1", "--next", "mac=02-00-00-00-00-10", "--count", "4"}));
    }
    // Two units in a row on each port: a finished one is replaced at once.
    std::vector<int> replaced(6, 0);
    // Polls every 100 ms for up to three minutes, and stops once no bench is running.
    QDeadlineTimer deadline(180000);
    bool allDone = false;
    while (!allDone && !deadline.hasExpired()) {
        allDone = true;
        for (int n = 1; n <= 6; ++n) {
            // Port n belongs to bench (n-1)/2, so ports 3 and 4 go to bench 1.
            ProvisionProcess &bench = *benches[size_t((n - 1) / 2)];
            const int done = DoneOn(bench.err(), QStringLiteral("COM%1").arg(n));
            // Each port gets at most one replacement, made the first time its done count passes
            // zero. Two units per port times six ports gives the twelve units, four per bench,
            // checked below.
            if (done > replaced[size_t(n - 1)] && replaced[size_t(n - 1)] < 1) {
                QVERIFY(sims[size_t(n - 1)]->replaceUnit(300));
                ++replaced[size_t(n - 1)];
            }
            allDone = allDone && !bench.running();
        }
        QTest::qWait(100);
    }
    for (auto &bench : benches) {
        QVERIFY2(bench->finish(), qPrintable(bench->err()));
        QVERIFY2(bench->exitCode() == 0, qPrintable(bench->err()));
        QVERIFY2(bench->out().startsWith("provisioned 4 units, 0 failed"), bench->out().constData());
        // Although all three benches set up the tables at once on an empty schema, none reports
        // "already exists".
        QVERIFY2(!bench->err().contains("already exists"), qPrintable(bench->err()));
    }
    // Twelve units numbered 1 to 12, with no gaps or repeats across the benches.
    QCOMPARE(server_->query("SELECT count(*), count(DISTINCT unit), min(unit), max(unit) FROM vx3915_journal.units"),
             QStringLiteral("12|12|1|12"));
    // Every unit one reservation and one outcome, done.
    QCOMPARE(server_->query("SELECT count(*) FROM vx3915_journal.units u WHERE "
                            "(SELECT count(*) FROM vx3915_journal.events e WHERE e.unit = u.unit AND e.event = 'reserved') = 1 "
                            "AND (SELECT count(*) FROM vx3915_journal.events e WHERE e.unit = u.unit AND e.event = 'done') = 1 "
                            "AND (SELECT count(*) FROM vx3915_journal.events e WHERE e.unit = u.unit) = 2"),
             QStringLiteral("12"));
    // One pool: the addresses and MACs of all three benches, each once and none skipped.
    QCOMPARE(server_->query("SELECT count(DISTINCT line->'values'->>'converter_ip'), min(line->'values'->>'converter_ip' COLLATE \"C\") "
                            "FROM vx3915_journal.events WHERE event = 'reserved'"),
             QStringLiteral("12|10.0.0.1"));
    // The mac values are stored as numbers. Twelve distinct values whose maximum minus minimum is
    // 11 must be consecutive, so none was skipped.
    QCOMPARE(server_->query("SELECT count(*), count(DISTINCT value), max(value) - min(value) FROM vx3915_journal.handed_out "
                            "WHERE key = 'mac'"),
             QStringLiteral("12|12|11"));
    // Each bench provisioned exactly its own four.
    QCOMPARE(server_->query("SELECT string_agg(bench || ':' || n, ',' ORDER BY bench) FROM "
                            "(SELECT bench, count(*) AS n FROM vx3915_journal.units GROUP BY bench) b"),
             QStringLiteral("bench-0:4,bench-1:4,bench-2:4"));
}

void CtlDatabaseTest::killedBenchIsToldAtItsNextStart()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));
    const QStringList arguments{"--port", "COM1", "--journal", server_->connection(), "--bench", "east",
                                "--next", "converter_ip=10.0.0.17", "--count", "1"};
    {
        ProvisionProcess killed(arguments);
        // Killed with SIGKILL once the simulator has seen SETGATE, so unit 1 is reserved but has
        // no outcome. finish only collects the remaining output.
        QTRY_VERIFY_WITH_TIMEOUT(sim.commands().contains("SETGATE"), 30000);
        ::kill(pid_t(killed.pid()), SIGKILL);
        killed.finish(10000);
    }
    // Only unit 1's reservation reached the database.
    QCOMPARE(Events(*server_), QStringList({"reserved 1"}));
    // Another bench's unit without outcome may be under way: only a bench's own is told.
    QVERIFY(sim.replaceUnit(0));
    // A different bench name, west, must not be told about east's unit 1; this run takes unit 2.
    ProvisionProcess other(QStringList{"--port", "COM1", "--journal", server_->connection(), "--bench", "west",
                                       "--next", "converter_ip=10.0.0.17", "--count", "1"});
    QVERIFY2(other.finish(), qPrintable(other.err()));
    QVERIFY2(!other.err().contains("has no outcome"), qPrintable(other.err()));

    QVERIFY(sim.replaceUnit(0));
    // East again, with the same arguments. This run must report unit 1 as having no outcome, then
    // provision unit 3.
    ProvisionProcess again(arguments);
    QVERIFY2(again.finish(), qPrintable(again.err()));
    QVERIFY2(again.exitCode() == 0, qPrintable(again.err()));
    QVERIFY2(again.err().contains("unit 1 (device 3915) on COM1 was reserved at") && again.err().contains("has no outcome"),
             qPrintable(again.err()));
    // Unit 1 keeps its lone reservation; the warning adds no event for it.
    QCOMPARE(Events(*server_), QStringList({"reserved 1", "reserved 2", "done 2", "reserved 3", "done 3"}));
    QCOMPARE(server_->query("SELECT string_agg(line->'values'->>'converter_ip', ',' ORDER BY unit) FROM vx3915_journal.events "
                            "WHERE event = 'reserved'"),
             QStringLiteral("10.0.0.17,10.0.0.18,10.0.0.19"));
}

void CtlDatabaseTest::serverAwayMidRunLosesNothing()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));
    ProvisionProcess run({"--port", "COM1", "--journal", server_->connection(), "--next", "converter_ip=10.0.0.17",
                          "--count", "2"});
    // Gone while unit 1 is written: its outcome cannot be recorded.
    QTRY_VERIFY_WITH_TIMEOUT(sim.commands().contains("SETGATE"), 30000);
    // The server stops once SETGATE is seen, while unit 1 is being written.
    QVERIFY2(server_->stop(), qPrintable(server_->errorString()));
    QVERIFY2(run.waitFor("unit 1's outcome is kept in"), qPrintable(run.err()));
    QVERIFY(sim.replaceUnit(300));
    // The next unit is not touched while its reservation cannot be committed.
    QVERIFY2(run.waitFor("waiting for the database"), qPrintable(run.err()));
    // No new RESET may reach the simulator for 2.5 seconds, which shows unit 2 is held back while
    // the database is away.
    const int resetsBefore = int(sim.commands().count("RESET"));
    QTest::qWait(2500);
    QCOMPARE(int(sim.commands().count("RESET")), resetsBefore);
    QVERIFY2(server_->start(), qPrintable(server_->errorString()));

    QVERIFY2(run.finish(), qPrintable(run.err()));
    QVERIFY2(run.exitCode() == 0, qPrintable(run.err()));
    // The wait message appears exactly once for the whole outage.
    QCOMPARE(run.err().count("waiting for the database"), 1);
    QVERIFY2(run.err().contains("1 outcome kept in") && run.err().contains("is written to it"), qPrintable(run.err()));
    // The database ends with the same four events as if the server had never left, unit 1's done
    // included.
    QCOMPARE(Events(*server_), QStringList({"reserved 1", "done 1", "reserved 2", "done 2"}));
    // The spool is the user's alone, and empty once written.
    const QFileInfoList spools = QDir(state_.filePath("vx3915-ctl")).entryInfoList({"spool-*.jsonl"}, QDir::Files);
    QCOMPARE(spools.size(), 1);
    // Masking with the group and other bits must leave none set. The size of 0 shows the kept
    // outcome was taken out of the file once written.
    QCOMPARE(spools.first().permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    QCOMPARE(spools.first().size(), 0);
    // The summary line names the journal in parentheses, starting "host=".
    QVERIFY2(run.out().startsWith("provisioned 2 units, 0 failed (journal host="), run.out().constData());
    QVERIFY2(run.out().endsWith(")\n"), run.out().constData());
}

void CtlDatabaseTest::unreachableServerExitsWithItsReason()
{
    QTemporaryDir nowhere;
    // The socket folder is empty, so the URI is well formed but no server listens there.
    const QString uri = QStringLiteral("postgresql://%1:%2@/postgres?host=%3&port=%4")
                            .arg(QLatin1String(PostgresServer::Role), QLatin1String(PostgresServer::Password), nowhere.path())
                            .arg(PostgresServer::Port);
    ProvisionProcess run({"--port", "COM1", "--journal", uri, "--next", "converter_ip=10.0.0.17"});
    QVERIFY(run.finish());
    // Exit code 3 for an unreachable journal, the same code as for a port that cannot be opened.
    QCOMPARE(run.exitCode(), 3);
    // libpq's own words, and the connection as given with its password masked.
    QVERIFY2(run.err().contains("cannot connect") && run.err().contains("No such file or directory"), qPrintable(run.err()));
    // After the role the text shows "*", and the password itself appears nowhere in the output.
    QVERIFY2(run.err().contains(QStringLiteral("postgresql://%1:*").arg(QLatin1String(PostgresServer::Role))), qPrintable(run.err()));
    QVERIFY2(!run.err().contains(PostgresServer::Password), qPrintable(run.err()));
}

void CtlDatabaseTest::passwordIsNeverShown()
{
    // With PGPASSFILE unset, the only password available is the one in the URI, so the run must
    // use it.
    qunsetenv("PGPASSFILE");
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));
    ProvisionProcess run({"--port", "COM1", "--journal", server_->uriWithPassword(), "--next", "converter_ip=10.0.0.17",
                          "--count", "1"});
    QVERIFY2(run.waitFor("reserved"), qPrintable(run.err()));
    // Read while the run is still going: the program's own argument list must show the password
    // masked as "***".
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(run.pid()));
    QVERIFY(commandLine.open(QIODevice::ReadOnly));
    const QByteArray shown = commandLine.readAll();
    QVERIFY2(shown.contains("postgresql://bench:***") && !shown.contains(PostgresServer::Password), shown.constData());
    QVERIFY2(run.finish(), qPrintable(run.err()));
    QVERIFY2(run.exitCode() == 0, qPrintable(run.err()));
    QVERIFY2(!run.err().contains(PostgresServer::Password) && !run.out().contains(PostgresServer::Password),
             qPrintable(run.err() + run.out()));
    // PGPASSFILE is pointed back at the pgpass file beside the server's socket folder before the
    // test's own queries.
    qputenv("PGPASSFILE", QFile::encodeName(QFileInfo(server_->socketDir()).dir().filePath("pgpass")));
    QCOMPARE(server_->query("SELECT count(*) FROM vx3915_journal.events WHERE line::text LIKE '%pw-Kx81%'"), QStringLiteral("0"));
    QCOMPARE(Events(*server_), QStringList({"reserved 1", "done 1"}));
}

void CtlDatabaseTest::importedFileJournalGoesOnInTheDatabase()
{
    QTemporaryDir files;
    const QString file = files.filePath("line.jsonl");
    {
        QFile journal(file);
        QVERIFY(journal.open(QIODevice::WriteOnly));
        // Four lines for two units: unit 1 reserved and done, unit 2 reserved and failed.
        journal.write(R"({"event": "reserved", "unit": 1, "port": "COM3", "device_id": "3915", "values": {"converter_ip": "10.0.0.17", "mac": "02-00-00-00-00-10"}, "sequenced": ["converter_ip", "mac"], "time": "2026-12-01T08:00:00.000Z"})" "\n"
                      R"({"event": "done", "unit": 1, "port": "COM3", "device_id": "3915", "before": {}, "after": {"converter_ip": "10.0.0.17"}, "time": "2026-12-01T08:00:30.000Z"})" "\n"
                      R"({"event": "reserved", "unit": 2, "port": "COM3", "device_id": "3916", "values": {"converter_ip": "10.0.0.18", "mac": "02-00-00-00-00-11"}, "sequenced": ["converter_ip", "mac"], "time": "2026-12-01T08:01:00.000Z"})" "\n"
                      R"({"event": "failed", "unit": 2, "port": "COM3", "device_id": "3916", "status": 5, "reason": "no answer", "sent": [], "reset": false, "time": "2026-12-01T08:01:30.000Z"})" "\n");
    }
    const CtlRun imported = RunCtl({"journal", "import", file, server_->connection()});
    QVERIFY2(imported.exitCode == 0, qPrintable(imported.err));
    // The import counts units, not lines: 2 for these four lines.
    QVERIFY2(imported.err.contains("2 units imported"), qPrintable(imported.err));
    // What tells a second import of the file: the sha256 of its text.
    QFile text(file);
    QVERIFY(text.open(QIODevice::ReadOnly));
    QCOMPARE(server_->query("SELECT digest FROM vx3915_journal.imports"),
             QString::fromLatin1(QCryptographicHash::hash(text.readAll(), QCryptographicHash::Sha256).toHex()));
    // The same rows from the file and from the database.
    const CtlRun fromFile = RunCtl({"journal", "export", file});
    const CtlRun fromDatabase = RunCtl({"journal", "export", server_->connection()});
    QVERIFY2(fromDatabase.exitCode == 0, qPrintable(fromDatabase.err));
    // Export must give the same bytes from the file and from the database, two lines in all.
    QCOMPARE(fromDatabase.out, fromFile.out);
    QCOMPARE(fromDatabase.out.count('\n'), 2);

    // A second import of the same file is recognised by its digest, and the events stay at four.
    const CtlRun twice = RunCtl({"journal", "import", file, server_->connection()});
    QVERIFY2(twice.exitCode == 0 && twice.err.contains("imported into") && twice.err.contains("already"), qPrintable(twice.err));
    QCOMPARE(server_->query("SELECT count(*) FROM vx3915_journal.events"), QStringLiteral("4"));

    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));
    ProvisionProcess run({"--port", "COM1", "--journal", server_->connection(), "--next", "converter_ip=10.0.0.17",
                          "--next", "mac=02-00-00-00-00-10", "--count", "1"});
    QVERIFY2(run.finish(), qPrintable(run.err()));
    QVERIFY2(run.exitCode() == 0, qPrintable(run.err()));
    QVERIFY2(run.err().contains("unit 3 done (10.0.0.19, 02-00-00-00-00-12)"), qPrintable(run.err()));

    // Another file into a database that holds units of its own.
    QFile other(files.filePath("other.jsonl"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write(R"({"event": "reserved", "unit": 1, "port": "COM1", "device_id": "1", "values": {}, "time": "2026-12-01T08:00:00.000Z"})" "\n");
    other.close();
    // A different file is refused with exit code 2 because the database already holds 3 units.
    const CtlRun refused = RunCtl({"journal", "import", other.fileName(), server_->connection()});
    QCOMPARE(refused.exitCode, 2);
    QVERIFY2(refused.err.contains("holds 3 units already"), qPrintable(refused.err));
}

void CtlDatabaseTest::databaseNeverHandsAValueOutTwice()
{
    // A value taken behind the journal's back (no event names it): were the program to hand it
    // out, the database refuses, and the unit is not touched.
    QCOMPARE(RunCtl({"journal", "summary", server_->connection()}).exitCode, 0);
    // The summary run above created the tables. Unit 99 and its handed_out converter_ip row go
    // straight into them, with no event naming either.
    server_->query("INSERT INTO vx3915_journal.units VALUES (99, 'elsewhere', 'COM9', '1', now()); "
                   "INSERT INTO vx3915_journal.handed_out VALUES ('converter_ip', 167772177, 99, true)");
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));
    ProvisionProcess run({"--port", "COM1", "--journal", server_->connection(), "--next", "converter_ip=10.0.0.17",
                          "--count", "1"});
    QVERIFY(run.finish());
    // Exit code 8, with no RESET or SETLIP sent and no event recorded.
    QCOMPARE(run.exitCode(), 8);
    QVERIFY2(run.err().contains("refused a value that it holds already") && run.err().contains("Nothing was sent"),
             qPrintable(run.err()));
    QVERIFY2(!sim.commands().contains("RESET") && !sim.commands().contains("SETLIP"), sim.commands().join(' ').constData());
    QCOMPARE(Events(*server_), QStringList());
}

void CtlDatabaseTest::interruptEndsTheWaitForTheDatabase()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));
    // Connected, with no unit on the line yet; then the server goes, and a unit comes.
    QVERIFY(sim.replaceUnit(4000));
    ProvisionProcess run({"--port", "COM1", "--journal", server_->connection(), "--next", "converter_ip=10.0.0.17"});
    QVERIFY2(run.waitFor("Waiting for a unit"), qPrintable(run.err()));
    QVERIFY2(server_->stop(), qPrintable(server_->errorString()));
    // The result is kept rather than checked here, so the server is restarted before any failing
    // check can end the test early.
    const bool waiting = run.waitFor("waiting for the database");
    QVERIFY2(run.running(), qPrintable(run.err()));
    ::kill(pid_t(run.pid()), SIGINT);
    QVERIFY(run.finish());
    // Restarted before the checks, because a failing check returns early and the tests after this
    // one need the server.
    QVERIFY2(server_->start(), qPrintable(server_->errorString()));
    QVERIFY2(waiting, qPrintable(run.err()));
    QCOMPARE(run.exitCode(), 130);
    QVERIFY2(run.err().contains("the wait for the database was ended") && run.err().contains("Nothing was sent to this unit"),
             qPrintable(run.err()));
    QVERIFY2(!sim.commands().contains("SETLIP") && !sim.commands().contains("RESET"), sim.commands().join(' ').constData());
}

QTEST_GUILESS_MAIN(CtlDatabaseTest)
#include "tst_ctl_database.moc"
