#include "CtlRun.h"
#include "DeviceDir.h"
#include "SimConverter.h"
#include "serial/OpenFailure.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>

// write stopped by signals at each step: what reaches the converter, the exit status, and the
// last line, which must state the converter's state. The port's lock never outlives the tool.
class CtlInterruptTest : public QObject
{
    Q_OBJECT
private slots:
    void signalAtEachStep_data();
    void signalAtEachStep();
};

void CtlInterruptTest::signalAtEachStep_data()
{
    QTest::addColumn<QByteArray>("after");  // the frame the simulator must have seen first
    QTest::addColumn<int>("delayMs");       // and then this long
    QTest::addColumn<QList<int>>("signalNumbers");
    QTest::addColumn<bool>("resetSent");
    QTest::addColumn<QString>("lastLine");

    QTest::newRow("before the frames") << QByteArray("IPCONFIG") << 0 << QList<int>{SIGINT} << false
                                       << "Nothing was sent: the converter keeps its settings.";
    QTest::newRow("during the frames: they and RESET go out") << QByteArray("SETLIP") << 0 << QList<int>{SIGTERM} << true
                                                              << "The converter was restarted with all new settings, not verified.";
    QTest::newRow("a second signal stops at once") << QByteArray("SETGATE") << 0 << QList<int>{SIGINT, SIGHUP} << false
                                                   << "of 12 settings) and no RESET: the converter still runs its old settings";
    QTest::newRow("during the restart wait") << QByteArray("RESET") << 300 << QList<int>{SIGHUP} << true
                                             << "All settings and RESET were sent; the verification did not finish.";
}

void CtlInterruptTest::signalAtEachStep()
{
    QFETCH(QByteArray, after);
    QFETCH(int, delayMs);
    QFETCH(QList<int>, signalNumbers);
    QFETCH(bool, resetSent);
    QFETCH(QString, lastLine);
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1), qPrintable(sim.errorString()));

    QProcess ctl;
    ctl.start(qEnvironmentVariable("VX3915_CTL"), {"write", "--port", "COM1", "--set", "converter_ip=10.0.0.19"});
    QVERIFY(ctl.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(sim.commands().contains(after), 20000);
    QTest::qWait(delayMs);
    for (const int signalNumber : signalNumbers) {
        ::kill(pid_t(ctl.processId()), signalNumber);
        QTest::qWait(20);
    }
    // A quick stop may already have been seen while the test waited between signals.
    QVERIFY(ctl.state() == QProcess::NotRunning || ctl.waitForFinished(10000));
    QCOMPARE(ctl.exitStatus(), QProcess::NormalExit);
    QCOMPARE(ctl.exitCode(), 130);
    const QStringList lines = QString::fromLocal8Bit(ctl.readAllStandardError()).trimmed().split('\n');
    QVERIFY2(lines.last().contains(lastLine), qPrintable(lines.join('\n')));
    QVERIFY2(lines.join('\n').contains("Interrupted by SIG"), qPrintable(lines.join('\n')));

    QTest::qWait(300);
    const QByteArrayList commands = sim.commands();
    QCOMPARE(commands.contains("RESET"), resetSent);
    if (resetSent) // every frame went out before RESET
        QCOMPARE(commands.count("SETLIP") + commands.count("USESVRA"), 2);
    if (after == "IPCONFIG")
        QVERIFY(!commands.contains("SETLIP"));
    // The port was closed the ordinary way: no lock file is left.
    QVERIFY(!QFileInfo::exists("/var/lock/" + LockFileNameFor(sim.slavePath())));
    QVERIFY(!QFileInfo::exists("/run/lock/" + LockFileNameFor(sim.slavePath())));
}

QTEST_GUILESS_MAIN(CtlInterruptTest)
#include "tst_ctl_interrupt.moc"
