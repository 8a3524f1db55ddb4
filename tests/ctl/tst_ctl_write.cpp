/*
 * Runs the write command of the built tool against a simulated converter and checks the setting
 * frames it sends, the values it refuses before sending, the changes it lists, and the restart and
 * verification after RESET. Most cases start the simulator on COM1, run the tool through RunCtl,
 * and read back the simulator's frame log. Each logged frame carries its command, time, serial
 * settings and outcome. Refusals are checked through exit code 2 and an empty command log. A
 * converter that never comes back, or that vanishes, is checked through exit codes 5 and 6.
 */
#include "CtlRun.h"
#include "DeviceDir.h"
#include "SimConverter.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

// write against the simulator: what goes on the wire, what is refused before anything is
// sent, and the restart at new serial settings.
class CtlWriteTest : public QObject
{
    Q_OBJECT
private slots:
    void writeSendsTheWindowsFrames_data();
    void writeSendsTheWindowsFrames();
    void roundTripLeavesTheConverterAsItWas();
    void refusedInputSendsNothing_data();
    void refusedInputSendsNothing();
    void everyProblemIsListedBeforeThePortIsOpened();
    void changesAreShownAndANoOpSendsNothing_data();
    void changesAreShownAndANoOpSendsNothing();
    void restartAtNewSpeedAndParityIsVerifiedThere();
    void converterThatNeverComesBack();
    void deviceThatGoesAwayDuringTheRestart();

private:
    QTemporaryDir files_;
};

namespace {
// A short restart keeps the tests quick; the wait itself is the same.
const QStringList QuickRestart{"--restart-ms", "1000"};

// Starts from the factory setting frames and replaces every frame whose command matches a change,
// keeping the factory order; a change whose command is not among them is dropped.
WireFrames FactoryWith(std::initializer_list<WireFrame> changes)
{
    WireFrames frames = FactorySettingFrames();
    for (const WireFrame &changed : changes) {
        for (WireFrame &frame : frames) {
            if (frame.first == changed.first)
                frame = changed;
        }
    }
    return frames;
}
} // namespace

void CtlWriteTest::writeSendsTheWindowsFrames_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<WireFrames>("expected");

    QTest::newRow("one --set") << QStringList{"--set", "gateway=10.0.0.254"} << QByteArray()
                               << FactoryWith({Wire("SETGATE", "0a0000fe")});
    // Numbers from a file on standard input are sent in hex too: server_port 9000 becomes 2328.
    QTest::newRow("file on standard input") << QStringList{"-"} << QByteArray(R"({"server_port": 9000, "protocol": "UDP"})")
                                            << FactoryWith({Wire("SETSPORTA", "2328"), Wire("SETPRO", "00")});
    // --set wins over the file: the file says client_mode false, yet USESVRA carries 01.
    // reset_minutes 65535, the largest value accepted, is sent as ffff.
    QTest::newRow("--set after the file") << QStringList{"-", "--set", "client_mode=true"}
                                          << QByteArray(R"({"client_mode": false, "reset_minutes": 65535})")
                                          << FactoryWith({Wire("USESVRA", "01"), Wire("RSTTIME", "ffff")});
}

void CtlWriteTest::writeSendsTheWindowsFrames()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(WireFrames, expected);
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));

    const CtlRun run = RunCtl(QStringList{"write", "--port", "COM1"} + arguments, input);
    QVERIFY2(run.finished, qPrintable(run.err));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // A successful write prints nothing on standard output; its reports, such as "Verified", go to
    // standard error.
    QCOMPARE(run.out, QByteArray());
    const QList<SimFrame> frames = sim.frames();
    QCOMPARE(Describe(SentSettings(frames)), Describe(expected));
    // 100 ms after each setting frame, as the window sends them: twelve pauses between SETLIP
    // and RESET. The bound leaves room for a simulator that read SETLIP late on a busy machine.
    // CONNECT, IPCONFIG, then the twelve frames and RESET.
    QCOMPARE(frames[2].command, QByteArray("SETLIP"));
    QCOMPARE(frames[14].command, QByteArray("RESET"));
    // Twelve pauses of 100 ms make 1200 ms between SETLIP and RESET; 1000 ms is the smallest gap
    // accepted.
    QVERIFY(frames[14].msSinceEpoch - frames[2].msSinceEpoch >= 1000);
    // After the restart: a CONNECT that was answered, then the read of the verification.
    QCOMPARE(frames.last().command, QByteArray("IPCONFIG"));
    // "understood" on the last frame shows the converter answered the verifying read instead of
    // meeting it while restarting.
    QCOMPARE(frames.last().outcome, QStringLiteral("understood"));
    QVERIFY2(run.err.contains(QStringLiteral("Verified")), qPrintable(run.err));
}

void CtlWriteTest::roundTripLeavesTheConverterAsItWas()
{
    DeviceDir devices;
    SimConverter sim;
    const QStringList settings{"--ip", "10.1.2.3", "--mac", "02-00-00-12-34-56", "--protocol", "UDP",
                               "--reset-time", "60", "--client-mode"};
    QVERIFY2(sim.startAsCom(devices, 1, settings + QuickRestart), qPrintable(sim.errorString()));

    const CtlRun backup = RunCtl({"read", "--port", "COM1", "--json"});
    QCOMPARE(backup.exitCode, 0);
    const QString file = files_.filePath(QStringLiteral("backup.json"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(backup.out);
    }
    // Something else meanwhile, so that the restore has work to do.
    QCOMPARE(RunCtl({"write", "--port", "COM1", "--set", "local_port=1"}).exitCode, 0);
    const qsizetype before = sim.frames().size();
    // Writing the backup file back must restore every field, undoing the local_port change made in
    // between.
    const CtlRun restore = RunCtl({"write", "--port", "COM1", file});
    QVERIFY2(restore.exitCode == 0, qPrintable(restore.err));
    QVERIFY2(restore.err.contains("local_port: 1 -> 8080"), qPrintable(restore.err));
    const WireFrames sent = SentSettings(sim.frames().mid(before));
    QCOMPARE(sent.size(), 13);
    QCOMPARE(sent[0], Wire("SETLIP", "0a010203"));
    QCOMPARE(sent[4], Wire("SETPRO", "00"));
    QCOMPARE(sent[5], Wire("SETMAC", "020000123456"));
    QCOMPARE(sent[8], Wire("RSTTIME", "003c"));
    QCOMPARE(sent[11], Wire("USESVRA", "01"));

    const CtlRun after = RunCtl({"read", "--port", "COM1", "--json"});
    QCOMPARE(after.exitCode, 0);
    // Comparing the two JSON documents checks every field the read reports, not only those checked
    // in the frames above.
    QCOMPARE(QJsonDocument::fromJson(after.out), QJsonDocument::fromJson(backup.out));
}

void CtlWriteTest::refusedInputSendsNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("readFirst");

    // All three failures must be reported in one run, each with its own message.
    QTest::newRow("the window's checks") << QStringList{"--set", "gateway=10.0.0.300", "--set", "reset_minutes=65536",
                                                        "--set", "server_ip="}
                                         << QByteArray()
                                         << QStringList{"gateway \"10.0.0.300\": Enter the correct gateway",
                                                        "reset_minutes \"65536\": Reset interval can not be greater than 65535 minutes",
                                                        "server_ip \"\": Enter the IP address"}
                                         << false;
    // A read-only key can only be judged against the converter's value, so this row expects
    // CONNECT and IPCONFIG before the refusal, and nothing more.
    QTest::newRow("read-only key that differs") << QStringList{"--set", "device_id=1234"} << QByteArray()
                                                << QStringList{"device_id \"1234\": read-only, and the converter reports \"3915\""}
                                                << true;
    QTest::newRow("unknown key and a wrong type") << QStringList{"-"} << QByteArray(R"({"gatway": "1.2.3.4", "local_port": "80"})")
                                                  << QStringList{"gatway \"1.2.3.4\": unknown key", "local_port \"80\": expected a number"}
                                                  << false;
    // Input that is not JSON is named by its source, standard input.
    QTest::newRow("not JSON") << QStringList{"-"} << QByteArray("gateway=1.2.3.4")
                              << QStringList{"standard input: not JSON"} << false;
}

void CtlWriteTest::refusedInputSendsNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, messages);
    QFETCH(bool, readFirst);
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1), qPrintable(sim.errorString()));

    const CtlRun run = RunCtl(QStringList{"write", "--port", "COM1"} + arguments, input);
    QVERIFY(run.finished);
    // Exit code 2 marks values refused before any setting was sent.
    QCOMPARE(run.exitCode, 2);
    for (const QString &message : messages)
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.err.contains(QStringLiteral("Nothing was sent.")));
    // Input that is wrong on its face is refused before the port is touched.
    QTest::qWait(300);
    QCOMPARE(sim.commands(), readFirst ? QByteArrayList({"CONNECT", "IPCONFIG"}) : QByteArrayList());
}

void CtlWriteTest::everyProblemIsListedBeforeThePortIsOpened()
{
    // Eight refused values, and no such port: the values are the first thing wrong.
    DeviceDir devices;
    // No simulator is started, so COM1 does not exist. The run must still report all eight values
    // and never mention COM1, which shows the values are checked first and no single value cuts
    // the list short.
    const CtlRun run = RunCtl({"write", "--port", "COM1", "--set", "converter_ip=10.0.0.300", "--set", "mac=01-00-00-00-00-01",
                               "--set", "gateway=1.2.3", "--set", "subnet_mask=x", "--set", "local_port=65536",
                               "--set", "server_port=-1", "--set", "reset_minutes=70000", "--set", "parity=Mark"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    for (const char *key : {"converter_ip", "mac", "gateway", "subnet_mask", "local_port", "server_port", "reset_minutes", "parity"})
        QVERIFY2(run.err.contains(QLatin1String(key) + QLatin1String(" \"")), qPrintable(run.err));
    QVERIFY(!run.err.contains("COM1"));
}

void CtlWriteTest::changesAreShownAndANoOpSendsNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("sends");

    // protocol=TCP is also given, but no "protocol:" line may appear, so a key already at its
    // value is left out of the list.
    QTest::newRow("a change is shown, then sent") << QStringList{"--set", "converter_ip=10.0.0.19", "--set", "protocol=TCP"}
                                                  << QStringList{"converter_ip: 192.168.1.3 -> 10.0.0.19", "Verified"} << true;
    // Setting converter_ip to the value it already has exits 0 and sends no RESET.
    QTest::newRow("nothing changes: nothing is sent") << QStringList{"--set", "converter_ip=192.168.1.3"}
                                                      << QStringList{"Nothing to change"} << false;
    QTest::newRow("--force sends anyway") << QStringList{"--set", "converter_ip=192.168.1.3", "--force"}
                                          << QStringList{"Verified"} << true;
    // A dry run lists the change from 8080 to 81 and exits 0, but no RESET reaches the simulator.
    QTest::newRow("--dry-run shows and sends nothing") << QStringList{"--set", "local_port=81", "--dry-run"}
                                                       << QStringList{"local_port: 8080 -> 81", "Dry run: nothing was sent."}
                                                       << false;
}

void CtlWriteTest::changesAreShownAndANoOpSendsNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, messages);
    QFETCH(bool, sends);
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));

    const CtlRun run = RunCtl(QStringList{"write", "--port", "COM1"} + arguments);
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    for (const QString &message : messages)
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // Only the keys that change are listed.
    QVERIFY2(!run.err.contains("gateway:") && !run.err.contains("protocol:"), qPrintable(run.err));
    // RESET in the command log is the mark of a write that went through.
    QCOMPARE(sim.commands().contains("RESET"), sends);
}

void CtlWriteTest::restartAtNewSpeedAndParityIsVerifiedThere()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));

    const CtlRun run = RunCtl({"write", "--port", "COM1", "--set", "baud_rate=57600", "--set", "parity=Even"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QList<SimFrame> frames = sim.frames();
    // The speed and parity changes appear as COMBTL and COMJY, with every other frame at its
    // factory value.
    QCOMPARE(Describe(SentSettings(frames)),
             Describe(FactoryWith({Wire("COMBTL", "07"), Wire("COMJY", "01")})));
    // The verification's read reached the converter at its new settings, which the preload
    // library lets the simulator see.
    const SimFrame last = frames.last();
    QCOMPARE(last.command, QByteArray("IPCONFIG"));
    // The last frame's serial settings show the verifying read was made at 57600 Even, not at the
    // earlier 9600 None.
    QCOMPARE(last.speed, 57600u);
    QCOMPARE(last.parity, QStringLiteral("Even"));
    QCOMPARE(last.outcome, QStringLiteral("understood"));
    QVERIFY2(run.err.contains(QStringLiteral("answered at COM1 57600 Even")), qPrintable(run.err));
}

void CtlWriteTest::converterThatNeverComesBack()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, {"--never-restart"}), qPrintable(sim.errorString()));

    // With --never-restart the simulator never answers after RESET, and --restart-timeout 3 bounds
    // the wait to three seconds.
    const CtlRun run = RunCtl({"write", "--port", "COM1", "--set", "local_port=8081", "--restart-timeout", "3"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 5);
    QVERIFY2(run.err.contains(QStringLiteral("did not answer at COM1 9600 None within 3 s")), qPrintable(run.err));
    const QList<SimFrame> frames = sim.frames();
    QCOMPARE(frames.last().command, QByteArray("CONNECT"));
    // The last frame is a CONNECT that the simulator met as "restarting", so the tool kept trying
    // until its timeout and then exited with 5.
    QCOMPARE(frames.last().outcome, QStringLiteral("restarting"));
}

void CtlWriteTest::deviceThatGoesAwayDuringTheRestart()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, {"--never-restart"}), qPrintable(sim.errorString()));

    QProcess ctl;
    // The tool runs as its own process here, from the path in VX3915_CTL, so the test can stop the
    // simulator while the write is still waiting.
    ctl.start(qEnvironmentVariable("VX3915_CTL"), {"write", "--port", "COM1", "--set", "local_port=8081"});
    QVERIFY(ctl.waitForStarted());
    // Stopping the simulator only once RESET is logged puts the loss in the restart wait; the tool
    // must then report "stopped working" and exit with 6.
    QTRY_VERIFY_WITH_TIMEOUT(sim.commands().contains("RESET"), 30000);
    sim.stop();
    QVERIFY(ctl.waitForFinished(30000));
    QCOMPARE(ctl.exitCode(), 6);
    QVERIFY(ctl.readAllStandardError().contains("stopped working"));
}

QTEST_GUILESS_MAIN(CtlWriteTest)
#include "tst_ctl_write.moc"
