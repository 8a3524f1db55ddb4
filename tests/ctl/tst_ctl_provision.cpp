#include "CtlRun.h"
#include "DeviceDir.h"
#include "SimConverter.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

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

private:
    QTemporaryDir files_;
};

namespace {

const QStringList QuickRestart{"--restart-ms", "1000"};

// A provision run whose standard error the test reads while it goes.
class Provision
{
public:
    explicit Provision(const QStringList &arguments)
    {
        process_.start(qEnvironmentVariable("VX3915_CTL"), QStringList{"provision"} + arguments);
        process_.closeWriteChannel();
    }
    ~Provision()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    Provision(const Provision &) = delete;
    Provision &operator=(const Provision &) = delete;

    // Waits until standard error holds `text` `times` times.
    bool waitFor(const QString &text, int times = 1, int timeoutMs = 30000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (err().count(text) < times) {
            if (deadline.hasExpired() || process_.state() == QProcess::NotRunning)
                return err().count(text) >= times;
            process_.waitForReadyRead(50);
        }
        return true;
    }
    bool finish(int timeoutMs = 60000)
    {
        // The end may already have been seen while the test waited for its output.
        const bool finished = process_.state() == QProcess::NotRunning || process_.waitForFinished(timeoutMs);
        err();
        out_ += process_.readAllStandardOutput();
        return finished && process_.exitStatus() == QProcess::NormalExit;
    }
    QString err()
    {
        err_ += QString::fromLocal8Bit(process_.readAllStandardError());
        return err_;
    }
    QByteArray out() const { return out_; }
    int exitCode() const { return process_.exitCode(); }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    qint64 pid() const { return process_.processId(); }

private:
    QProcess process_;
    QString err_;
    QByteArray out_;
};

QList<QJsonObject> JournalObjects(const QString &path)
{
    QList<QJsonObject> objects;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return objects;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            objects << QJsonDocument::fromJson(line).object();
    }
    return objects;
}

QStringList Events(const QList<QJsonObject> &journal)
{
    QStringList events;
    for (const QJsonObject &entry : journal)
        events << QStringLiteral("%1 %2").arg(entry.value("event").toString()).arg(entry.value("unit").toInt());
    return events;
}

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

    Provision run({"--port", "COM1", "--journal", journal, templateFile, "--next", "converter_ip=10.0.0.17",
                   "--next", "mac=02-00-00-00-00-10", "--set", "server_port=9000", "--count", "3",
                   "--restart-timeout", "10"});
    for (int unit = 1; unit <= 2; ++unit) {
        QVERIFY2(run.waitFor(QStringLiteral("unit %1 done").arg(unit)), qPrintable(run.err()));
        // The finished unit stays on the line a while: it is not written twice.
        QTest::qWait(1200);
        QVERIFY(sim.replaceUnit(300));
    }
    QVERIFY2(run.finish(), qPrintable(run.err()));
    QVERIFY2(run.exitCode() == 0, qPrintable(run.err()));
    QCOMPARE(run.out(), QByteArray("provisioned 3 units, 0 failed (journal " + journal.toUtf8() + ")\n"));
    QVERIFY2(run.err().contains("COM1: unit 1 done (10.0.0.17, 02-00-00-00-00-10): connect the next unit"), qPrintable(run.err()));
    QVERIFY2(run.err().contains("COM1: unit 3 done (10.0.0.19, 02-00-00-00-00-12)\n"), qPrintable(run.err()));
    QCOMPARE(sim.commands().count("RESET"), 3);

    const QList<QJsonObject> entries = JournalObjects(journal);
    QCOMPARE(Events(entries), QStringList({"reserved 1", "done 1", "reserved 2", "done 2", "reserved 3", "done 3"}));
    QCOMPARE(Reserved(entries, "converter_ip"), QStringList({"10.0.0.17", "10.0.0.18", "10.0.0.19"}));
    QStringList deviceIds;
    for (const QJsonObject &entry : entries) {
        if (entry.value("event").toString() != QLatin1String("done"))
            continue;
        deviceIds << entry.value("device_id").toString();
        const QJsonObject before = entry.value("before").toObject();
        const QJsonObject after = entry.value("after").toObject();
        QCOMPARE(before.value("converter_ip").toString(), QStringLiteral("192.168.1.3"));
        QCOMPARE(after.value("gateway").toString(), QStringLiteral("10.0.0.254"));
        QCOMPARE(after.value("protocol").toString(), QStringLiteral("UDP"));
        QCOMPARE(after.value("server_port").toInt(), 9000);
        QVERIFY(after.value("mac").toString().startsWith("02-00-00-00-00-1"));
    }
    QCOMPARE(deviceIds, QStringList({"3915", "3916", "3917"}));
}

void CtlProvisionTest::twoPortsSideBySide()
{
    DeviceDir devices;
    SimConverter first;
    SimConverter second;
    QVERIFY2(first.startAsCom(devices, 1, QuickRestart), qPrintable(first.errorString()));
    QVERIFY2(second.startAsCom(devices, 2, QuickRestart + QStringList{"--device-id", "5000"}), qPrintable(second.errorString()));
    const QString journal = files_.filePath("two.jsonl");

    Provision run({"--port", "COM1", "--port", "COM2", "--journal", journal, "--next", "converter_ip=10.0.0.1",
                   "--count", "2"});
    QVERIFY2(run.finish(), qPrintable(run.err()));
    QVERIFY2(run.exitCode() == 0, qPrintable(run.err()));
    QVERIFY(run.out().startsWith("provisioned 2 units, 0 failed"));
    const QList<QJsonObject> entries = JournalObjects(journal);
    QStringList ips = Reserved(entries, "converter_ip");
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

    Provision run({"--port", "COM1", "--journal", journal, "--next", "converter_ip=10.0.0.17", "--next",
                   "local_port=9001", "--count", "1"});
    QVERIFY2(run.finish(), qPrintable(run.err()));
    QVERIFY2(run.exitCode() == 0, qPrintable(run.err()));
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
        Provision killed(arguments);
        QTRY_VERIFY_WITH_TIMEOUT(sim.commands().contains("SETGATE"), 20000);
        ::kill(pid_t(killed.pid()), SIGKILL);
        killed.finish(10000);
        QVERIFY(!killed.running());
    }
    QCOMPARE(Events(JournalObjects(journal)), QStringList({"reserved 1"}));

    QVERIFY(sim.replaceUnit(0));
    Provision again(arguments);
    QVERIFY2(again.finish(), qPrintable(again.err()));
    QVERIFY2(again.exitCode() == 0, qPrintable(again.err()));
    QVERIFY2(again.err().contains("unit 1 on COM1 was reserved at") && again.err().contains("has no outcome"),
             qPrintable(again.err()));
    const QList<QJsonObject> entries = JournalObjects(journal);
    QCOMPARE(Events(entries), QStringList({"reserved 1", "reserved 2", "done 2"}));
    QCOMPARE(Reserved(entries, "converter_ip"), QStringList({"10.0.0.17", "10.0.0.18"}));
}

void CtlProvisionTest::interruptDuringTheFramesLetsResetOut()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));
    const QString journal = files_.filePath("interrupted.jsonl");
    Provision run({"--port", "COM1", "--journal", journal, "--next", "converter_ip=10.0.0.17"});
    QTRY_VERIFY_WITH_TIMEOUT(sim.commands().contains("SETLIP"), 20000);
    ::kill(pid_t(run.pid()), SIGINT);
    QVERIFY(run.finish(10000));
    QCOMPARE(run.exitCode(), 130);
    QVERIFY(sim.commands().contains("RESET"));
    QCOMPARE(run.out(), QByteArray("provisioned 0 units, 1 failed (journal " + journal.toUtf8() + ")\n"));
    QVERIFY2(run.err().trimmed().endsWith("The converter was restarted with all new settings, not verified."),
             qPrintable(run.err()));
    const QList<QJsonObject> entries = JournalObjects(journal);
    QCOMPARE(Events(entries), QStringList({"reserved 1", "failed 1"}));
    const QJsonObject failed = entries.last();
    QCOMPARE(failed.value("status").toInt(), 130);
    QCOMPARE(failed.value("reset").toBool(), true);
    QCOMPARE(failed.value("sent").toArray().size(), 12);
}

void CtlProvisionTest::refusedSequencesStopBeforeAnyPort()
{
    const QString journal = files_.filePath("refused.jsonl");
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
    const QString path = files_.filePath(QStringLiteral("com\x1b]0;owned\x07"));
    QVERIFY(QFile::link(sim.slavePath(), path));
    const QString journal = files_.filePath("hostile-path.jsonl");

    Provision run({"--port", path, "--journal", journal, "--next", "converter_ip=10.0.0.17", "--count", "1",
                   "--restart-timeout", "10"});
    QVERIFY2(run.finish(), qPrintable(run.err()));
    QVERIFY2(run.exitCode() == 0, qPrintable(run.err()));
    QVERIFY2(run.err().contains("com\\x1b]0;owned\\x07: unit 1 done"), qPrintable(run.err()));
    QVERIFY(!run.err().contains(QChar(0x1b)) && !run.err().contains(QChar(0x07)));
    const QList<QJsonObject> entries = JournalObjects(journal);
    QVERIFY(!entries.isEmpty());
    for (const QJsonObject &entry : entries)
        QCOMPARE(entry.value("port").toString(), path);
}

QTEST_GUILESS_MAIN(CtlProvisionTest)
#include "tst_ctl_provision.moc"
