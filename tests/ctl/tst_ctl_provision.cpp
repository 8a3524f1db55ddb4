/*
 * Drives the provision command against simulated converters and checks its summary on standard
 * output, its progress lines on standard error and its JSON-lines journal. Each test starts
 * SimConverter units on a DeviceDir's COM ports and runs ProvisionProcess with a journal path of
 * its own. Units are swapped with replaceUnit between passes, and the simulator's recorded
 * commands and frames show what reached each unit. Journals are read back with JournalObjects, and
 * JournalEvents turns them into "event unit" strings for comparison. Journals written beforehand
 * set where unit numbers and --next sequences go on, and several tests end a run with a signal and
 * check its status and last line.
 */
#include "CtlRun.h"
#include "DeviceDir.h"
#include "ProvisionProcess.h"
#include "SimConverter.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// provision against simulated units: unit after unit on one line, lines side by side, a
// journal that goes on where it stopped, and a run killed or interrupted mid-unit.
class CtlProvisionTest : public QObject
{
    Q_OBJECT
private slots:
    void threeUnitsInARow();
    void twoPortsSideBySide();
    void existingJournalGoesOn();
    void killedRunIsReportedAndNothingIsHandedOutTwice();
    void interruptDuringTheFramesLetsResetOut();
    void refusedSequencesStopBeforeAnyPort();
    void hostilePortPathIsEscapedOnTheTerminal();
    void journalGoesOnPastBigUnitNumbersAndOnlyAfterItsSequences();
    void journalThatCannotBeWrittenStopsTheLine();
    void waitForTheJournalsLockEndsAtASignal();
    void quietSaysOnlyTheSummaryAndFailures();
    void eventStreamOnStandardOutput();
    void eventStreamReaderThatGoesAway();

private:
    // One temporary directory per test object; each test writes its own journal file name inside
    // it.
    QTemporaryDir files_;
};

namespace {

// Extra simulator options, added to every simulator start in this file.
const QStringList QuickRestart{"--restart-ms", "1000"};

// Collects, in journal order, values[key] of every reserved line. A reserved line without that key
// adds an empty string, and other events are skipped.
QStringList Reserved(const QList<QJsonObject> &journal, const char *key)
{
    QStringList values;
    for (const QJsonObject &entry : journal) {
        if (entry.value("event").toString() == QLatin1String("reserved"))
            values << entry.value("values").toObject().value(key).toString();
    }
    return values;
}

} // namespace

void CtlProvisionTest::threeUnitsInARow()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));
    const QString journal = files_.filePath("three.jsonl");
    const QString templateFile = files_.filePath("template.json");
    {
        QFile file(templateFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A backup of another unit: its device id and MAC are not copied.
        file.write(R"({"gateway": "10.0.0.254", "subnet_mask": "255.255.255.0", "mac": "02-AA-00-00-00-01",
                       "device_id": "7777", "protocol": "UDP"})");
    }

    ProvisionProcess run({"--port", "COM1", "--journal", journal, templateFile, "--next", "converter_ip=10.0.0.17",
                   "--next", "mac=02-00-00-00-00-10", "--set", "server_port=9000", "--count", "3",
                   "--restart-timeout", "10"});
    // A new unit is put on the line after each of the first two done lines; the third unit ends
    // the run, because --count is 3.
    for (int unit = 1; unit <= 2; ++unit) {
        QVERIFY2(run.waitFor(QStringLiteral("unit %1 done").arg(unit)), qPrintable(run.err()));
        // The finished unit stays on the line a while: it is not written twice.
        QTest::qWait(1200);
        QVERIFY(sim.replaceUnit(300));
    }
    QVERIFY2(run.finish(), qPrintable(run.err()));
    QVERIFY2(run.exitCode() == 0, qPrintable(run.err()));
    // Standard output holds only the one summary line, naming the journal.
    QCOMPARE(run.out(), QByteArray("provisioned 3 units, 0 failed (journal " + journal.toUtf8() + ")\n"));
    QVERIFY2(run.err().contains("COM1: unit 1 done (10.0.0.17, 02-00-00-00-00-10): connect the next unit"), qPrintable(run.err()));
    // Only the last unit's line lacks ": connect the next unit", because the count has been
    // reached.
    QVERIFY2(run.err().contains("COM1: unit 3 done (10.0.0.19, 02-00-00-00-00-12)\n"), qPrintable(run.err()));
    // Three RESETs, one for each unit.
    QCOMPARE(sim.commands().count("RESET"), 3);

    const QList<QJsonObject> entries = JournalObjects(journal);
    QCOMPARE(JournalEvents(entries), QStringList({"reserved 1", "done 1", "reserved 2", "done 2", "reserved 3", "done 3"}));
    QCOMPARE(Reserved(entries, "converter_ip"), QStringList({"10.0.0.17", "10.0.0.18", "10.0.0.19"}));
    QStringList deviceIds;
    for (const QJsonObject &entry : entries) {
        if (entry.value("event").toString() != QLatin1String("done"))
            continue;
        deviceIds << entry.value("device_id").toString();
        const QJsonObject before = entry.value("before").toObject();
        const QJsonObject after = entry.value("after").toObject();
        // Each unit starts from the simulator's converter_ip 192.168.1.3. After the write, it
        // holds the template's values and the --set port, while its MAC comes from the sequence
        // rather than from the template.
        QCOMPARE(before.value("converter_ip").toString(), QStringLiteral("192.168.1.3"));
        QCOMPARE(after.value("gateway").toString(), QStringLiteral("10.0.0.254"));
        QCOMPARE(after.value("protocol").toString(), QStringLiteral("UDP"));
        QCOMPARE(after.value("server_port").toInt(), 9000);
        QVERIFY(after.value("mac").toString().startsWith("02-00-00-00-00-1"));
    }
    // Device ids come from each unit, never from the template's 7777.
    QCOMPARE(deviceIds, QStringList({"3915", "3916", "3917"}));
}

void CtlProvisionTest::twoPortsSideBySide()
{
    DeviceDir devices;
    SimConverter first;
    SimConverter second;
    QVERIFY2(first.startAsCom(devices, 1, QuickRestart), qPrintable(first.errorString()));
    // The second simulator reports device id 5000.
    QVERIFY2(second.startAsCom(devices, 2, QuickRestart + QStringList{"--device-id", "5000"}), qPrintable(second.errorString()));
    const QString journal = files_.filePath("two.jsonl");

    ProvisionProcess run({"--port", "COM1", "--port", "COM2", "--journal", journal, "--next", "converter_ip=10.0.0.1",
                   "--count", "2"});
    QVERIFY2(run.finish(), qPrintable(run.err()));
    QVERIFY2(run.exitCode() == 0, qPrintable(run.err()));
    QVERIFY(run.out().startsWith("provisioned 2 units, 0 failed"));
    const QList<QJsonObject> entries = JournalObjects(journal);
    QStringList ips = Reserved(entries, "converter_ip");
    // Which port got which address is not fixed, so the addresses are sorted before comparing.
    std::sort(ips.begin(), ips.end());
    QCOMPARE(ips, QStringList({"10.0.0.1", "10.0.0.2"}));
    QCOMPARE(first.commands().count("RESET"), 1);
    QCOMPARE(second.commands().count("RESET"), 1);
    // Side by side, not one after the other: the second RESET came well before the first
    // unit could have been finished and the second one begun.
    const qint64 apart = qAbs(first.frames().last().msSinceEpoch - second.frames().last().msSinceEpoch);
    QVERIFY2(apart < 2500, qPrintable(QString::number(apart)));
}

void CtlProvisionTest::existingJournalGoesOn()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));
    const QString journal = files_.filePath("existing.jsonl");
    // Two units done before, on a bench elsewhere, then a power cut tore a line.
    const QByteArray earlier =
        R"({"event": "reserved", "unit": 1, "port": "COM3", "values": {"converter_ip": "10.0.0.17", "local_port": "9001"}, "time": "t"})" "\n"
        R"({"event": "done", "unit": 1, "port": "COM3", "time": "t"})" "\n"
        R"({"event": "reserved", "unit": 2, "port": "COM3", "values": {"converter_ip": "10.0.0.30", "local_port": "9002"}, "time": "t"})" "\n"
        R"({"event": "done", "unit": 2, "port": "COM3", "time": "t"})" "\n"
        R"({"event": "reserved", "unit": 3, "po)";
    {
        QFile file(journal);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }

    ProvisionProcess run({"--port", "COM1", "--journal", journal, "--next", "converter_ip=10.0.0.17", "--next",
                   "local_port=9001", "--count", "1"});
    QVERIFY2(run.finish(), qPrintable(run.err()));
    QVERIFY2(run.exitCode() == 0, qPrintable(run.err()));
    // The torn fifth line is reported and skipped, and the run still exits 0.
    QVERIFY2(run.err().contains("line 5 cannot be read"), qPrintable(run.err()));
    QFile file(journal);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray now = file.readAll();
    // Appended only: the torn line stays, on a line of its own.
    QVERIFY(now.startsWith(earlier + "\n{\"event\": \"reserved\", \"unit\": 3,"));
    const QList<QJsonObject> entries = JournalObjects(journal);
    QCOMPARE(Reserved(entries, "converter_ip").last(), QStringLiteral("10.0.0.31"));
    QCOMPARE(Reserved(entries, "local_port").last(), QStringLiteral("9003"));
}

void CtlProvisionTest::killedRunIsReportedAndNothingIsHandedOutTwice()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));
    const QString journal = files_.filePath("killed.jsonl");
    const QStringList arguments{"--port", "COM1", "--journal", journal, "--next", "converter_ip=10.0.0.17", "--count", "1"};
    {
        ProvisionProcess killed(arguments);
        // The kill comes once a SETGATE command has reached the simulator, that is, in the middle
        // of the write.
        QTRY_VERIFY_WITH_TIMEOUT(sim.commands().contains("SETGATE"), 20000);
        ::kill(pid_t(killed.pid()), SIGKILL);
        killed.finish(10000);
        QVERIFY(!killed.running());
    }
    // Only the reservation was journaled before the kill.
    QCOMPARE(JournalEvents(JournalObjects(journal)), QStringList({"reserved 1"}));

    QVERIFY(sim.replaceUnit(0));
    ProvisionProcess again(arguments);
    QVERIFY2(again.finish(), qPrintable(again.err()));
    QVERIFY2(again.exitCode() == 0, qPrintable(again.err()));
    QVERIFY2(again.err().contains("unit 1 (device 3915) on COM1 was reserved at") && again.err().contains("has no outcome"),
             qPrintable(again.err()));
    const QList<QJsonObject> entries = JournalObjects(journal);
    QCOMPARE(JournalEvents(entries), QStringList({"reserved 1", "reserved 2", "done 2"}));
    QCOMPARE(Reserved(entries, "converter_ip"), QStringList({"10.0.0.17", "10.0.0.18"}));
}

void CtlProvisionTest::interruptDuringTheFramesLetsResetOut()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));
    const QString journal = files_.filePath("interrupted.jsonl");
    ProvisionProcess run({"--port", "COM1", "--journal", journal, "--next", "converter_ip=10.0.0.17"});
    // SIGINT is sent once SETLIP has arrived, partway through the frames.
    QTRY_VERIFY_WITH_TIMEOUT(sim.commands().contains("SETLIP"), 20000);
    ::kill(pid_t(run.pid()), SIGINT);
    QVERIFY(run.finish(10000));
    QCOMPARE(run.exitCode(), 130);
    // The interrupt still lets RESET out, so the unit restarts with all its new settings but
    // unverified, and it counts as failed.
    QVERIFY(sim.commands().contains("RESET"));
    QCOMPARE(run.out(), QByteArray("provisioned 0 units, 1 failed (journal " + journal.toUtf8() + ")\n"));
    QVERIFY2(run.err().trimmed().endsWith("The converter was restarted with all new settings, not verified."),
             qPrintable(run.err()));
    const QList<QJsonObject> entries = JournalObjects(journal);
    QCOMPARE(JournalEvents(entries), QStringList({"reserved 1", "failed 1"}));
    const QJsonObject failed = entries.last();
    QCOMPARE(failed.value("status").toInt(), 130);
    // The failed line records status 130, that RESET went out, and the 12 settings sent.
    QCOMPARE(failed.value("reset").toBool(), true);
    QCOMPARE(failed.value("sent").toArray().size(), 12);
}

void CtlProvisionTest::refusedSequencesStopBeforeAnyPort()
{
    const QString journal = files_.filePath("refused.jsonl");
    // Four bad inputs at once: a multicast MAC, a gateway octet of 300, a sequence on protocol,
    // and a local port above 65535. Each must be reported, with status 2 and no journal file
    // created. COM9 has no simulator, so all of this happens before any port is used.
    const CtlRun run = RunCtl({"provision", "--port", "COM9", "--journal", journal, "--next", "mac=03-00-00-00-00-01",
                               "--next", "gateway=10.0.0.300", "--next", "protocol=UDP", "--set", "local_port=70000"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    for (const char *problem : {"multicast", "Enter the correct gateway", "--next protocol=UDP", "Enter the correct local port"})
        QVERIFY2(run.err.contains(QLatin1String(problem)), qPrintable(run.err));
    QVERIFY(!QFile::exists(journal));
}

// A port given by a path that holds control characters: the lines on the terminal show them
// escaped, while the journal keeps the path as given (its JSON escapes them).
void CtlProvisionTest::hostilePortPathIsEscapedOnTheTerminal()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));
    // The file name holds the ESC and BEL control characters; a symlink under that name points at
    // the simulator's slave path.
    const QString path = files_.filePath(QStringLiteral("com\x1b]0;owned\x07"));
    QVERIFY(QFile::link(sim.slavePath(), path));
    const QString journal = files_.filePath("hostile-path.jsonl");

    ProvisionProcess run({"--port", path, "--journal", journal, "--next", "converter_ip=10.0.0.17", "--count", "1",
                   "--restart-timeout", "10"});
    QVERIFY2(run.finish(), qPrintable(run.err()));
    QVERIFY2(run.exitCode() == 0, qPrintable(run.err()));
    // On the terminal, each control character appears as \x and two hex digits, and no raw ESC or
    // BEL remains.
    QVERIFY2(run.err().contains("com\\x1b]0;owned\\x07: unit 1 done"), qPrintable(run.err()));
    QVERIFY(!run.err().contains(QChar(0x1b)) && !run.err().contains(QChar(0x07)));
    const QList<QJsonObject> entries = JournalObjects(journal);
    QVERIFY(!entries.isEmpty());
    // The journal keeps the raw path, which JSON parsing gives back unchanged.
    for (const QJsonObject &entry : entries)
        QCOMPARE(entry.value("port").toString(), path);
}

// A journal of other runs: unit numbers past 10^9 (and past what a 32-bit number holds), and a
// MAC that mac=now gave, far above the block that --next gives.
void CtlProvisionTest::journalGoesOnPastBigUnitNumbersAndOnlyAfterItsSequences()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));
    const QString journal = files_.filePath("big.jsonl");
    {
        QFile file(journal);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Unit 5 holds a MAC with an empty "sequenced" list. Unit 4294967296, which is 2^32, holds
        // 02-00-00-00-00-10 from a mac sequence.
        file.write(R"({"event": "reserved", "unit": 5, "port": "COM2", "device_id": "17", "values": {"mac": "26-12-13-16-12-34"}, "sequenced": [], "time": "t"})" "\n"
                   R"({"event": "done", "unit": 5, "port": "COM2", "device_id": "17", "time": "t"})" "\n"
                   R"({"event": "reserved", "unit": 4294967296, "port": "COM2", "device_id": "18", "values": {"mac": "02-00-00-00-00-10"}, "sequenced": ["mac"], "time": "t"})" "\n"
                   R"({"event": "done", "unit": 4294967296, "port": "COM2", "device_id": "18", "time": "t"})" "\n");
    }
    ProvisionProcess run({"--port", "COM1", "--journal", journal, "--next", "mac=02-00-00-00-00-10", "--count", "1"});
    QVERIFY2(run.finish(), qPrintable(run.err()));
    QVERIFY2(run.exitCode() == 0, qPrintable(run.err()));
    QVERIFY2(!run.err().contains("cannot be read"), qPrintable(run.err()));
    // Only the sequenced MAC counts for --next mac, so the sequence goes on at 02-00-00-00-00-11
    // and unit 5's higher MAC is ignored. The notice appears exactly once.
    QCOMPARE(run.err().count("--next mac=02-00-00-00-00-10: the journal's sequences of mac have handed out up to "
                             "02-00-00-00-00-10; the sequence goes on at 02-00-00-00-00-11"),
             1);
    // Skips the four lines written above. The new reserved and done lines both carry unit
    // 4294967297, one past the largest, a number that needs 64 bits.
    const QList<QJsonObject> entries = JournalObjects(journal).mid(4);
    QCOMPARE(entries.size(), 2);
    for (const QJsonObject &entry : entries) {
        QCOMPARE(entry.value("unit").toInteger(), 4294967297);
        QCOMPARE(entry.value("port").toString(), QStringLiteral("COM1"));
        QCOMPARE(entry.value("device_id").toString(), QStringLiteral("3915"));
    }
    QCOMPARE(entries.first().value("values").toObject().value("mac").toString(), QStringLiteral("02-00-00-00-00-11"));
    QCOMPARE(entries.first().value("sequenced").toArray(), QJsonArray({"mac"}));
}

// A disk that takes no more (a file size limit, as any user can set one): the done line is
// torn. The line stops before the next unit, the outcome goes to stderr whole, and the
// status says that the journal failed, not that nothing was sent.
void CtlProvisionTest::journalThatCannotBeWrittenStopsTheLine()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));
    const QString journal = files_.filePath("full.jsonl");
    // Room for the reserved line, not for the done line with its two reports.
    constexpr rlim_t room = 600;
    // The callable handed to ProvisionProcess ignores SIGXFSZ and caps file size at 600 bytes. A
    // write past the cap then fails with EFBIG ("File too large") instead of the signal ending the
    // process.
    ProvisionProcess run({"--port", "COM1", "--journal", journal, "--next", "converter_ip=10.0.0.17"}, [] {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit {room, room};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    QVERIFY2(run.finish(), qPrintable(run.err()));
    // 8 is the status for a journal that could not be written, even though the unit was written
    // and reset once.
    QCOMPARE(run.exitCode(), 8);
    QCOMPARE(sim.commands().count("RESET"), 1);
    QVERIFY2(run.err().contains("cannot be written: File too large"), qPrintable(run.err()));
    QVERIFY2(!run.err().contains("connect the next unit"), qPrintable(run.err()));
    QCOMPARE(run.out(), QByteArray("provisioned 1 unit, 0 failed (journal " + journal.toUtf8()
                                   + ": 1 outcome not recorded in it, see stderr)\n"));
    // The outcome, whole, on a line of its own: it can be copied into the journal.
    QJsonObject unrecorded;
    // Standard error holds the unrecorded done line as a whole JSON object; the last such line is
    // parsed.
    for (const QString &line : run.err().split('\n')) {
        if (line.startsWith(R"({"event": "done")"))
            unrecorded = QJsonDocument::fromJson(line.toUtf8()).object();
    }
    QCOMPARE(unrecorded.value("unit").toInt(), 1);
    QCOMPARE(unrecorded.value("device_id").toString(), QStringLiteral("3915"));
    QCOMPARE(unrecorded.value("after").toObject().value("converter_ip").toString(), QStringLiteral("10.0.0.17"));
    QFile file(journal);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // No newline follows the torn done line, so splitting gives exactly two parts: the reserved
    // line and the partial done line.
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(QJsonDocument::fromJson(lines[0]).object().value("event").toString(), QStringLiteral("reserved"));
    QVERIFY(lines[1].startsWith(R"({"event": "done")"));
}

// Another process holds the journal: the wait says so, naming it, and a signal ends it with
// nothing sent.
void CtlProvisionTest::waitForTheJournalsLockEndsAtASignal()
{
    const QString journal = files_.filePath("held.jsonl");
    QFile held(journal);
    QVERIFY(held.open(QIODevice::WriteOnly));
    // The test process takes the exclusive lock without blocking and holds it for the whole test,
    // so the run must wait.
    QVERIFY(::flock(held.handle(), LOCK_EX | LOCK_NB) == 0);

    ProvisionProcess run({"--port", "COM9", "--journal", journal, "--next", "converter_ip=10.0.0.17"});
    // The kernel keeps 15 characters of a command name.
    const QString waiting = QStringLiteral("waiting for another process (pid %1, tst_ctl_provisi), which holds the journal's lock")
                                .arg(::getpid());
    // The message names the lock holder's pid, which is this test process.
    QVERIFY2(run.waitFor(waiting, 1, 15000), qPrintable(run.err()));
    ::kill(pid_t(run.pid()), SIGTERM);
    // SIGTERM also ends the wait with status 130, and the signal is named. The journal, still
    // empty, shows that the run wrote nothing.
    QVERIFY(run.finish(10000));
    QCOMPARE(run.exitCode(), 130);
    QVERIFY2(run.err().trimmed().endsWith("Nothing was sent."), qPrintable(run.err()));
    QVERIFY2(run.err().contains("SIGTERM"), qPrintable(run.err()));
    QCOMPARE(held.size(), 0);
}

void CtlProvisionTest::quietSaysOnlyTheSummaryAndFailures()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));
    const QString journal = files_.filePath("quiet.jsonl");
    ProvisionProcess run({"--port", "COM1", "--journal", journal, "--next", "converter_ip=10.0.0.17", "--count", "1",
                          "--quiet"});
    QVERIFY2(run.finish(), qPrintable(run.err()));
    QVERIFY2(run.exitCode() == 0, qPrintable(run.err()));
    // With --quiet, a passing run writes nothing to standard error and only the summary to
    // standard output.
    QCOMPARE(run.err(), QString());
    QCOMPARE(run.out(), QByteArray("provisioned 1 unit, 0 failed (journal " + journal.toUtf8() + ")\n"));

    // The second unit never answers after its restart.
    QVERIFY(sim.replaceUnit(300));
    // Same journal, so this run goes on with the unit numbering and its unit is 2.
    ProvisionProcess failing({"--port", "COM1", "--journal", journal, "--next", "converter_ip=10.0.0.17", "--count", "1",
                              "--quiet", "--restart-timeout", "1"});
    // The simulator is stopped once the second RESET arrives, so the restart never answers within
    // the 1 s timeout.
    QTRY_VERIFY_WITH_TIMEOUT(sim.commands().count("RESET") == 2, 30000);
    sim.stop();
    // The failure still shows in quiet mode; the run then waits for another unit and is ended by
    // SIGINT.
    QVERIFY2(failing.waitFor("COM1: failed (unit 2, exit status "), qPrintable(failing.err()));
    ::kill(pid_t(failing.pid()), SIGINT);
    QVERIFY(failing.finish());
    // Progress lines such as "Waiting for" and "reserved" stay hidden.
    QVERIFY2(!failing.err().contains("Waiting for") && !failing.err().contains("reserved"), qPrintable(failing.err()));
}

// --events -: every line of standard output is one JSON object, in the order of the unit's
// life, and the summary goes to standard error.
void CtlProvisionTest::eventStreamOnStandardOutput()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));
    const QString journal = files_.filePath("events.jsonl");
    ProvisionProcess run({"--port", "COM1", "--journal", journal, "--next", "converter_ip=10.0.0.17", "--count", "1",
                          "--bench", "east", "--events", "-"});
    QVERIFY2(run.finish(), qPrintable(run.err()));
    QVERIFY2(run.exitCode() == 0, qPrintable(run.err()));
    QVERIFY2(run.err().endsWith("provisioned 1 unit, 0 failed (journal " + journal + ")\n"), qPrintable(run.err()));
    QStringList names;
    QList<QJsonObject> events;
    const QList<QByteArray> lines = run.out().split('\n');
    // Splitting on newlines leaves an empty last part only when the stream ends with a newline.
    QVERIFY(lines.last().isEmpty()); // each event ends its line
    for (const QByteArray &line : lines.mid(0, lines.size() - 1)) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        QVERIFY2(error.error == QJsonParseError::NoError && document.isObject(), line.constData());
        const QJsonObject event = document.object();
        QCOMPARE(event.value("v").toInt(), 1);
        QCOMPARE(event.value("bench").toString(), QStringLiteral("east"));
        QCOMPARE(event.value("port").toString(), QStringLiteral("COM1"));
        QVERIFY2(event.value("time").toString().endsWith('Z'), line.constData());
        // Consecutive events of the same name collapse into one, so repeated writing events count
        // once in the order check.
        if (names.isEmpty() || names.last() != event.value("event").toString())
            names << event.value("event").toString();
        events << event;
    }
    QCOMPARE(names, QStringList({"waiting", "connected", "reserved", "writing", "restarting", "verifying", "done"}));
    const QJsonObject done = events.last();
    QCOMPARE(done.value("unit").toInt(), 1);
    QCOMPARE(done.value("device_id").toString(), QStringLiteral("3915"));
    QCOMPARE(done.value("values").toObject().value("converter_ip").toString(), QStringLiteral("10.0.0.17"));
    // The done event's after object must equal the after object in the journal's last line.
    QCOMPARE(done.value("after"), JournalObjects(journal).last().value("after"));
    // find_if picks the first writing event, which reports 1 of 12 sent.
    const auto writing = std::find_if(events.begin(), events.end(),
                                      [](const QJsonObject &e) { return e.value("event").toString() == "writing"; });
    QCOMPARE(writing->value("sent").toInt(), 1);
    QCOMPARE(writing->value("total").toInt(), 12);
}

// A reader of the stream that goes away does not stop the line: it is said once, and the unit
// is done and journaled.
void CtlProvisionTest::eventStreamReaderThatGoesAway()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));
    const QString journal = files_.filePath("events-gone.jsonl");
    const QString fifo = files_.filePath("events.fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Close-on-exec: the program under test must not hold the reader open itself.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    ProvisionProcess run({"--port", "COM1", "--journal", journal, "--next", "converter_ip=10.0.0.17", "--count", "2",
                          "--events", fifo});
    // The first unit's events arrive; then the reader goes, and the second unit comes.
    QVERIFY2(run.waitFor("unit 1 done"), qPrintable(run.err()));
    char byte = 0;
    // A first byte of '{' shows that the first unit's events reached the fifo.
    QCOMPARE(::read(reader, &byte, 1), 1);
    QCOMPARE(byte, '{');
    ::close(reader);
    // With the reader closed, the program is left writing into a fifo that has no reader.
    QTest::qWait(1200);
    QVERIFY(sim.replaceUnit(300));
    QVERIFY2(run.finish(), qPrintable(run.err()));
    QVERIFY2(run.exitCode() == 0, qPrintable(run.err()));
    // The loss is reported exactly once for the rest of the run, and both units still reach the
    // journal.
    QCOMPARE(run.err().count("the line goes on without the event stream"), 1);
    QVERIFY2(run.err().contains("its reader went away"), qPrintable(run.err()));
    QCOMPARE(JournalEvents(JournalObjects(journal)), QStringList({"reserved 1", "done 1", "reserved 2", "done 2"}));
}

QTEST_GUILESS_MAIN(CtlProvisionTest)
#include "tst_ctl_provision.moc"
