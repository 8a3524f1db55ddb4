#include "DeviceDir.h"
#include "ProvisionProcess.h"
#include "SimConverter.h"

#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/file.h>

// Which unit is on provision's line, against simulated units taken off and replaced through
// the simulator's control pipe: a unit pulled or swapped at each stage, a finished unit that
// stays, leaves, or comes back to the next run, and one replaced by a unit with its device id.
class CtlProvisionUnitsTest : public QObject
{
    Q_OBJECT
private slots:
    void reportCutShortStartsNoUnit();
    void pulledOrSwappedAtEachStage_data();
    void pulledOrSwappedAtEachStage();
    void finishedUnitIsNotWrittenAgain_data();
    void finishedUnitIsNotWrittenAgain();
    void replacementWithTheSameIdIsWritten();
    void finishedUnitAtItsNewSpeedIsNotGone();
    void onlyLinesThatGoOnAskForTheNextUnit();

private:
    QTemporaryDir files_;
};

namespace {

const QStringList QuickRestart{"--restart-ms", "1000"};

QStringList Arguments(const QString &journal, int count)
{
    return {"--port", "COM1", "--journal", journal, "--next", "converter_ip=10.0.0.17", "--count", QString::number(count),
            "--restart-timeout", "10"};
}

// Waits until the simulator has received `nth` frames of `command`.
bool WaitForFrame(const SimConverter &sim, const QByteArray &command, int nth, int timeoutMs = 30000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (sim.commands().count(command) < nth) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

} // namespace

// A unit taken off while its report goes out leaves a report cut short: it is no unit, and
// nothing is written into the gap it leaves.
void CtlProvisionUnitsTest::reportCutShortStartsNoUnit()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));
    const QString journal = files_.filePath("cut.jsonl");
    ProvisionProcess run(Arguments(journal, 2));
    QVERIFY2(run.waitFor("unit 1 done"), qPrintable(run.err()));
    QVERIFY(WaitForFrame(sim, "IPCONFIG", sim.commands().count("IPCONFIG") + 1));
    QTest::qWait(50);
    QVERIFY(sim.replaceUnit(4000));

    QVERIFY2(run.finish(), qPrintable(run.err()));
    QVERIFY2(run.exitCode() == 0, qPrintable(run.err()));
    QCOMPARE(run.out(), QByteArray("provisioned 2 units, 0 failed (journal " + journal.toUtf8() + ")\n"));
    const QList<QJsonObject> entries = JournalObjects(journal);
    QCOMPARE(JournalEvents(entries), QStringList({"reserved 1", "done 1", "reserved 2", "done 2"}));
    QCOMPARE(DoneDevices(entries), QStringList({"3915", "3916"}));
    QCOMPARE(sim.commands().count("RESET"), 2);
}

void CtlProvisionUnitsTest::pulledOrSwappedAtEachStage_data()
{
    // When the simulator has received the nth frame of `command` (as the line sends them:
    // IPCONFIG 1 reads the unit, CONNECT 2 confirms it, IPCONFIG 2 asks again before the first
    // frame, IPCONFIG 3 before RESET, IPCONFIG 4 reads back), `delayMs` later the unit goes for
    // `absentMs` and unit 3916 comes.
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("nth");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("absentMs");
    QTest::addColumn<bool>("longJournal"); // a journal that takes a while to read
    QTest::addColumn<QStringList>("events"); // units counted from the first of this run
    QTest::addColumn<QString>("failedReason");
    QTest::addColumn<bool>("failedReset");

    const QStringList onlyTheNewUnit{"reserved 1", "done 1"};
    const QStringList failedThenNewUnit{"reserved 1", "failed 1", "reserved 2", "done 2"};
    // The report is in some 500 ms after its IPCONFIG, and the confirming CONNECT follows: taken
    // off about then, before or after that CONNECT, the unit must not be written.
    QTest::newRow("pulled about the confirming CONNECT") << QByteArray("IPCONFIG") << 1 << 450 << 2000 << false
                                                         << onlyTheNewUnit << QString() << false;
    QTest::newRow("pulled during the report") << QByteArray("IPCONFIG") << 1 << 50 << 2000 << false << onlyTheNewUnit
                                              << QString() << false;
    // Reading what another process appended meanwhile takes longer than the report.
    QTest::newRow("swapped between the read and the frames")
        << QByteArray("IPCONFIG") << 1 << 800 << 0 << true << onlyTheNewUnit << QString() << false;
    QTest::newRow("pulled during the frames") << QByteArray("SETLIP") << 1 << 0 << 3000 << false << failedThenNewUnit
                                              << "the unit did not answer before RESET" << false;
    QTest::newRow("swapped during the restart wait") << QByteArray("RESET") << 1 << 0 << 300 << false << failedThenNewUnit
                                                     << "the unit was swapped" << true;
    QTest::newRow("pulled during the read-back") << QByteArray("IPCONFIG") << 4 << 50 << 300 << false
                                                 << failedThenNewUnit
                                                 << "The converter's report stopped before it was whole" << true;
}

void CtlProvisionUnitsTest::pulledOrSwappedAtEachStage()
{
    QFETCH(QByteArray, command);
    QFETCH(int, nth);
    QFETCH(int, delayMs);
    QFETCH(int, absentMs);
    QFETCH(bool, longJournal);
    QFETCH(QStringList, events);
    QFETCH(QString, failedReason);
    QFETCH(bool, failedReset);

    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));
    const QString journal = files_.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-') + ".jsonl");
    // Units done meanwhile on another bench, after the run's first read: the reservation reads
    // them under the lock, which takes a while.
    int earlier = 0;
    QByteArray lines;
    if (longJournal) {
        for (earlier = 1; earlier <= 500000; ++earlier)
            lines += R"({"event": "done", "unit": )" + QByteArray::number(earlier) + R"(, "port": "COM9", "time": "t"})" "\n";
        --earlier;
    }
    ProvisionProcess run(Arguments(journal, 1));
    QVERIFY2(WaitForFrame(sim, command, nth), qPrintable(run.err()));
    if (longJournal) {
        QFile file(journal);
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(::flock(file.handle(), LOCK_EX) == 0);
        file.write(lines);
        file.flush();
        ::flock(file.handle(), LOCK_UN);
    }
    QTest::qWait(delayMs);
    QVERIFY(sim.replaceUnit(absentMs));
    QVERIFY2(run.finish(), qPrintable(run.err()));
    QVERIFY2(run.exitCode() == 0, qPrintable(run.err()));

    const QList<QJsonObject> entries = JournalObjects(journal).mid(earlier);
    QStringList expected;
    for (const QString &event : std::as_const(events)) {
        const QStringList words = event.split(' ');
        expected << QStringLiteral("%1 %2").arg(words[0]).arg(words[1].toInt() + earlier);
    }
    QCOMPARE(JournalEvents(entries), expected);
    QCOMPARE(DoneDevices(entries), QStringList{"3916"});
    const QJsonObject done = entries.last();
    QCOMPARE(done.value("after").toObject().value("device_id").toString(), QStringLiteral("3916"));
    if (!failedReason.isEmpty()) {
        const QJsonObject failed = entries.at(1);
        QVERIFY2(failed.value("reason").toString().startsWith(failedReason), qPrintable(failed.value("reason").toString()));
        QCOMPARE(failed.value("reset").toBool(), failedReset);
    }
}

// A unit that the journal records as done, still on the line when the next run starts, is
// not written again unless --again asks for it; the operator is told once.
void CtlProvisionUnitsTest::finishedUnitIsNotWrittenAgain_data()
{
    QTest::addColumn<bool>("again");
    QTest::newRow("without --again") << false;
    QTest::newRow("with --again") << true;
}

void CtlProvisionUnitsTest::finishedUnitIsNotWrittenAgain()
{
    QFETCH(bool, again);
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));
    const QString journal = files_.filePath(again ? "again.jsonl" : "not-again.jsonl");
    {
        ProvisionProcess first(Arguments(journal, 1));
        QVERIFY2(first.finish(), qPrintable(first.err()));
        QVERIFY2(first.exitCode() == 0, qPrintable(first.err()));
    }

    ProvisionProcess second(Arguments(journal, 1) + (again ? QStringList{"--again"} : QStringList{}));
    if (!again) {
        QVERIFY2(second.waitFor("COM1: Device 3915 is unit 1, done already: it is not written again (--again writes it again)."),
                 qPrintable(second.err()));
        QTest::qWait(2000);
        QCOMPARE(sim.commands().count("RESET"), 1);
        QVERIFY(sim.replaceUnit(300));
    }
    QVERIFY2(second.finish(), qPrintable(second.err()));
    QVERIFY2(second.exitCode() == 0, qPrintable(second.err()));
    const QList<QJsonObject> entries = JournalObjects(journal);
    QCOMPARE(JournalEvents(entries), QStringList({"reserved 1", "done 1", "reserved 2", "done 2"}));
    QCOMPARE(DoneDevices(entries), QStringList({"3915", again ? "3915" : "3916"}));
    QCOMPARE(second.err().count("done already"), 1);
    if (again)
        QVERIFY2(second.err().contains("Device 3915 is unit 1, done already: written again (--again)."), qPrintable(second.err()));
}

// Fresh units may share a device id: a replacement with the finished unit's id reports the
// factory values, not the ones written, and is a new unit.
void CtlProvisionUnitsTest::replacementWithTheSameIdIsWritten()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));
    const QString journal = files_.filePath("same-id.jsonl");
    ProvisionProcess run(Arguments(journal, 2));
    QVERIFY2(run.waitFor("unit 1 done"), qPrintable(run.err()));
    QVERIFY(sim.replaceUnit(300, QStringLiteral("3915")));
    QVERIFY2(run.finish(40000), qPrintable(run.err()));
    QVERIFY2(run.exitCode() == 0, qPrintable(run.err()));
    const QList<QJsonObject> entries = JournalObjects(journal);
    QCOMPARE(DoneDevices(entries), QStringList({"3915", "3915"}));
    QCOMPARE(entries.last().value("before").toObject().value("converter_ip").toString(), QStringLiteral("192.168.1.3"));
    QCOMPARE(entries.last().value("after").toObject().value("converter_ip").toString(), QStringLiteral("10.0.0.18"));
}

// A template that changes the speed leaves the finished unit answering there, not at the
// line's speed: it is still on the line, and gone only once it answers at neither.
void CtlProvisionUnitsTest::finishedUnitAtItsNewSpeedIsNotGone()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));
    const QString journal = files_.filePath("new-speed.jsonl");
    ProvisionProcess run(Arguments(journal, 2) + QStringList{"--set", "baud_rate=19200"});
    QVERIFY2(run.waitFor("unit 1 done"), qPrintable(run.err()));
    QTest::qWait(4000);
    QVERIFY2(!run.err().contains("The unit is gone"), qPrintable(run.err()));
    QCOMPARE(sim.commands().count("RESET"), 1);
    QVERIFY(sim.replaceUnit(300));
    QVERIFY2(run.finish(), qPrintable(run.err()));
    QVERIFY2(run.exitCode() == 0, qPrintable(run.err()));
    QVERIFY2(run.err().indexOf("The unit is gone") < run.err().indexOf("unit 2 done"), qPrintable(run.err()));
    QCOMPARE(DoneDevices(JournalObjects(journal)), QStringList({"3915", "3916"}));
}

// Two lines side by side with --count 2: once both units are under way, the first one done
// makes the count with the other, and its port must not ask for another unit.
void CtlProvisionUnitsTest::onlyLinesThatGoOnAskForTheNextUnit()
{
    DeviceDir devices;
    SimConverter first;
    SimConverter second;
    QVERIFY2(first.startAsCom(devices, 1, QuickRestart), qPrintable(first.errorString()));
    QVERIFY2(second.startAsCom(devices, 2, QuickRestart + QStringList{"--device-id", "5000"}), qPrintable(second.errorString()));
    const QString journal = files_.filePath("two-lines.jsonl");
    ProvisionProcess run({"--port", "COM1", "--port", "COM2", "--journal", journal, "--next", "converter_ip=10.0.0.1",
                          "--count", "2", "--restart-timeout", "10"});
    QVERIFY2(run.finish(), qPrintable(run.err()));
    QVERIFY2(run.exitCode() == 0, qPrintable(run.err()));
    QVERIFY(run.out().startsWith("provisioned 2 units, 0 failed"));
    QCOMPARE(run.err().count(QRegularExpression("unit \\d done")), 2);
    QVERIFY2(!run.err().contains("connect the next unit"), qPrintable(run.err()));
}

QTEST_GUILESS_MAIN(CtlProvisionUnitsTest)
#include "tst_ctl_provision_units.moc"
