#include "CtlRun.h"
#include "DeviceDir.h"
#include "SimConverter.h"
#include "serial/OpenFailure.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Whether the process has its own handler for the signal yet (/proc/PID/status, SigCgt): a
// signal sent before that would end it the default way.
bool Catches(qint64 pid, int signalNumber)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1U;
    }
    return false;
}

} // namespace

// write stopped by signals at each step: what reaches the converter, the exit status, and the
// last line, which must state the converter's state. The port's lock never outlives the tool.
class CtlInterruptTest : public QObject
{
    Q_OBJECT
private slots:
    void signalAtEachStep_data();
    void signalAtEachStep();
    void inputThatNeverEndsIsInterrupted_data();
    void inputThatNeverEndsIsInterrupted();
    void firstSignalDuringTheFramesIsAnswered();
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

// Settings on standard input from a writer that never closes it: a signal ends the wait, with
// nothing sent.
void CtlInterruptTest::inputThatNeverEndsIsInterrupted_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("name");
    QTest::newRow("write, SIGINT") << QStringList{"write", "--port", "COM1", "-"} << SIGINT << "SIGINT";
    QTest::newRow("write, SIGTERM") << QStringList{"write", "--port", "COM1", "-"} << SIGTERM << "SIGTERM";
    QTest::newRow("provision's template, SIGINT")
        << QStringList{"provision", "--port", "COM1", "--journal", "journal.jsonl", "-"} << SIGINT << "SIGINT";
}

void CtlInterruptTest::inputThatNeverEndsIsInterrupted()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, signalNumber);
    QFETCH(QString, name);
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1), qPrintable(sim.errorString()));
    QTemporaryDir folder;

    QProcess ctl;
    ctl.setWorkingDirectory(folder.path());
    ctl.start(qEnvironmentVariable("VX3915_CTL"), arguments);
    QVERIFY(ctl.waitForStarted());
    ctl.write("{\"gateway\": ");
    QTRY_VERIFY_WITH_TIMEOUT(Catches(ctl.processId(), signalNumber), 10000);
    QTest::qWait(200);
    ::kill(pid_t(ctl.processId()), signalNumber);
    QVERIFY2(ctl.waitForFinished(10000), "a signal did not end the wait for standard input");
    QCOMPARE(ctl.exitStatus(), QProcess::NormalExit);
    QCOMPARE(ctl.exitCode(), 130);
    const QString err = QString::fromLocal8Bit(ctl.readAllStandardError());
    QVERIFY2(err.contains("Interrupted by " + name + "."), qPrintable(err));
    QVERIFY2(err.trimmed().endsWith("Nothing was sent: the converter keeps its settings."), qPrintable(err));
    QCOMPARE(sim.commands(), QByteArrayList());
}

// The first signal during the frames is answered at once, while they go on: what is being
// finished, for how long, and what a second signal would do. The unit ends written.
void CtlInterruptTest::firstSignalDuringTheFramesIsAnswered()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1), qPrintable(sim.errorString()));

    QProcess ctl;
    ctl.start(qEnvironmentVariable("VX3915_CTL"), {"write", "--port", "COM1", "--set", "converter_ip=10.0.0.19"});
    QVERIFY(ctl.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(sim.commands().contains("SETLIP"), 20000);
    ::kill(pid_t(ctl.processId()), SIGINT);
    QString err;
    QTRY_VERIFY_WITH_TIMEOUT((err += QString::fromLocal8Bit(ctl.readAllStandardError())).contains("Finishing first"),
                             10000);
    // Answered while the frames still go out, not when they are done.
    QVERIFY2(!sim.commands().contains("RESET"), qPrintable(err));
    const QString answer = err.mid(err.indexOf("Interrupted by SIGINT. Finishing first")).section('\n', 0, 0);
    QVERIFY2(QRegularExpression("^Interrupted by SIGINT\\. Finishing first: \\d+ more settings and RESET go out "
                                "\\(about \\d\\.\\d s\\), .* A second signal stops at once and leaves the "
                                "converter half-written\\.$")
                 .match(answer)
                 .hasMatch(),
             qPrintable(answer));

    QVERIFY(ctl.waitForFinished(10000));
    QCOMPARE(ctl.exitCode(), 130);
    err += QString::fromLocal8Bit(ctl.readAllStandardError());
    QVERIFY2(err.trimmed().endsWith("The converter was restarted with all new settings, not verified."), qPrintable(err));
    QCOMPARE(err.count("Finishing first"), 1);
    QTest::qWait(300);
    // Every setting and RESET, as without the signal.
    const WireFrames sent = SentSettings(sim.frames());
    QCOMPARE(sent.size(), FactorySettingFrames().size());
    QCOMPARE(sent.first(), Wire("SETLIP", "0a000013"));
    QCOMPARE(sent.last(), Wire("RESET"));
}

QTEST_GUILESS_MAIN(CtlInterruptTest)
#include "tst_ctl_interrupt.moc"
