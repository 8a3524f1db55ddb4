/*
 * Runs the built tool against simulated converters on pseudo-terminals published under COMn names
 * in a DeviceDir. Each test checks the exit code, standard output, the error text, and the frames
 * or commands the simulator saw. detection checks which link settings were tried and in what
 * order. The port tests expect exit code 3, a reason, and nothing sent to the simulator.
 * portsListsThePresentPorts checks the listing of present ports and who holds them.
 */
#include "CtlRun.h"
#include "DeviceDir.h"
#include "SimConverter.h"

#include <QSerialPort>
#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <unistd.h>

// Connecting from the command line: the window's detection, and ports that cannot be opened.
class CtlConnectTest : public QObject
{
    Q_OBJECT
private slots:
    void detection_data();
    void detection();
    void portThatCannotBeOpened_data();
    void portThatCannotBeOpened();
    void noPermissionNamesTheDevicesGroup();
    void knownHolderIsNamedWithAdvice();
    void portsListsThePresentPorts();
};

void CtlConnectTest::detection_data()
{
    // Each row gives the simulator's link settings, the arguments after "detect --port COM1", the
    // expected exit code, and the exact standard output.
    QTest::addColumn<QStringList>("simOptions");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");

    QTest::newRow("found at 57600 Even") << QStringList{"--speed", "57600", "--parity", "Even"} << QStringList{}
                                         << 0 << QByteArray("57600 Even\n");
    // Parity given in lower case is accepted and printed as "Even".
    QTest::newRow("given speed and parity") << QStringList{"--speed", "57600", "--parity", "Even"}
                                            << QStringList{"--speed", "57600", "--parity", "even", "--no-detect"}
                                            << 0 << QByteArray("57600 Even\n");
    // With --no-detect only the first try is made, which misses a converter at 57600 Even. The
    // expected result is exit code 5 with nothing on standard output.
    QTest::newRow("no detection") << QStringList{"--speed", "57600", "--parity", "Even"} << QStringList{"--no-detect"}
                                  << 5 << QByteArray();
}

void CtlConnectTest::detection()
{
    QFETCH(QStringList, simOptions);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, simOptions), qPrintable(sim.errorString()));

    // detect prints its result to standard output as "speed parity"; its progress goes to standard
    // error.
    const CtlRun run = RunCtl(QStringList{"detect", "--port", "COM1"} + arguments);
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
    QCOMPARE(run.out, out);
    const QList<SimFrame> frames = sim.frames();
    // On success, the simulator's last frame was at 57600 Even and understood.
    if (exitCode == 0) {
        QCOMPARE(frames.last().speed, 57600u);
        QCOMPARE(frames.last().parity, QStringLiteral("Even"));
        QCOMPARE(frames.last().outcome, QStringLiteral("understood"));
    }
    if (arguments.isEmpty()) {
        // The first try at 9600 None, then the window's order up to attempt 23, 57600 Even,
        // and the CONNECT that confirms its answer.
        QCOMPARE(frames.size(), 1 + 23 + 1);
        QVERIFY2(run.err.contains(QStringLiteral("Found the converter at COM1 57600 Even.")), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("To skip the detection next time, give: --speed 57600 --parity Even")),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("Try: COM1 1200 None\nTry: COM1 1200 Even\n")), qPrintable(run.err));
        // frames[0] is the first try and frames[1] is attempt 1, at 1200. frames[22] is attempt
        // 22, 57600 None, just before attempt 23 finds 57600 Even; the CONNECT frame comes last.
        QCOMPARE(frames[1].speed, 1200u);
        QCOMPARE(frames[22].speed, 57600u);
        QCOMPARE(frames[22].parity, QStringLiteral("None"));
    }
}

void CtlConnectTest::portThatCannotBeOpened_data()
{
    // Each row gives the --port value, whether the test holds the port open first, and the
    // expected error text. In both the value and the text, %1 is replaced by the DeviceDir path.
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("heldHere");
    QTest::addColumn<QString>("reason");
    // COM2 has no device behind it, and the message shows the path that name maps to.
    QTest::newRow("no device behind COM2") << "COM2" << false << "COM2 (%1/com2) is not there";
    QTest::newRow("missing device path") << "%1/nothing" << false << "%1/nothing is not there";
    QTest::newRow("held by another program") << "COM1" << true << "is busy";
    // The same missing COM2 also gets a hint listing the ports that are present, here COM1 alone.
    QTest::newRow("no port plugged in is listed") << "COM2" << false << "not plugged in? The ports present are COM1.";
    // A terminal that no serial driver runs would open and take the frames.
    QTest::newRow("terminal of no serial driver") << "/dev/ptmx" << false << "/dev/ptmx is not a serial port.";
}

void CtlConnectTest::portThatCannotBeOpened()
{
    QFETCH(QString, port);
    QFETCH(bool, heldHere);
    QFETCH(QString, reason);
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1), qPrintable(sim.errorString()));
    // Holding the slave end open in this process is what makes the port busy for the tool.
    QSerialPort holder;
    if (heldHere) {
        holder.setPortName(sim.slavePath());
        QVERIFY(holder.open(QIODevice::ReadWrite));
    }

    const CtlRun run = RunCtl({"read", "--port", port.arg(devices.path())});
    QVERIFY(run.finished);
    // Every case exits with 3, writes nothing to standard output, and sends no command to the
    // simulator.
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.err.contains(reason.arg(devices.path())), qPrintable(run.err));
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(sim.commands(), QByteArrayList());
}

void CtlConnectTest::noPermissionNamesTheDevicesGroup()
{
    // Root opens every device; the tool runs as nobody, for whom a pseudo-terminal of root's
    // is closed (mode 620): joining its group would not help, so no join command.
    if (::geteuid() != 0)
        QSKIP("needs root to run the tool as another user");
    SimConverter sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    QProcess ctl;
    // setpriv runs the tool as uid and gid 65534 with no supplementary groups, against a
    // pseudo-terminal that root owns.
    ctl.start(QStringLiteral("setpriv"), {"--reuid=65534", "--regid=65534", "--clear-groups",
                                          qEnvironmentVariable("VX3915_CTL"), "read", "--port", sim.slavePath()});
    QVERIFY(ctl.waitForFinished(30000));
    const QString err = QString::fromLocal8Bit(ctl.readAllStandardError());
    QCOMPARE(ctl.exitCode(), 3);
    // The expected text names the owning user and group; the group's name depends on the system,
    // so only the words around it are checked.
    QVERIFY2(err.contains(QStringLiteral("refuses permission. It belongs to user root and group ")), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral(", which may not read and write it: ask the system's administrator")),
             qPrintable(err));
    QVERIFY2(!err.contains(QStringLiteral("usermod")), qPrintable(err));
    QCOMPARE(sim.commands(), QByteArrayList());
}

// A program that takes serial adapters on its own is named, with how to keep it away.
void CtlConnectTest::knownHolderIsNamedWithAdvice()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1), qPrintable(sim.errorString()));
    // A process called brltty that has the device open, as the braille driver would.
    const QString brltty = devices.path() + QStringLiteral("/brltty");
    // A copy of sleep named brltty gives the holding process that name.
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), brltty));
    QProcess holder;
    // The shell opens the slave path read-write on descriptor 3 and then execs the copy. The
    // process holding the port therefore has the copy's name and the shell's pid.
    holder.start(QStringLiteral("sh"), {"-c", "exec 3<>\"$0\"; exec \"$1\" 60", sim.slavePath(), brltty});
    QVERIFY(holder.waitForStarted());
    // The short wait gives the shell time to open the port and exec before the tool looks.
    QTest::qWait(300);

    const qint64 pid = holder.processId();
    const CtlRun run = RunCtl({"read", "--port", "COM1"});
    holder.kill();
    holder.waitForFinished();
    QCOMPARE(run.exitCode, 3);
    // The pid in the message must be the holder's, which the exec keeps from the shell.
    QVERIFY2(run.err.contains(QStringLiteral("COM1 is also open in brltty (process %1)").arg(pid)), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("remove it with \"sudo apt remove brltty\"")), qPrintable(run.err));
    QCOMPARE(sim.commands(), QByteArrayList());
}

void CtlConnectTest::portsListsThePresentPorts()
{
    DeviceDir devices;
    SimConverter first;
    SimConverter third;
    QVERIFY2(first.startAsCom(devices, 1), qPrintable(first.errorString()));
    QVERIFY2(third.startAsCom(devices, 3), qPrintable(third.errorString()));
    // COM3 is held by this test process, so its line must end with "busy", followed by an indented
    // "open in:" line naming this program and its pid.
    QSerialPort holder;
    holder.setPortName(third.slavePath());
    QVERIFY(holder.open(QIODevice::ReadWrite));

    const CtlRun run = RunCtl({"ports"});
    // The expected listing cuts this program's name to 15 characters, the length Linux keeps as a
    // process name.
    QCOMPARE(run.exitCode, 0);
    // The holder is named under its port; pseudo-terminals have no stable names or USB ids.
    QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("COM1\t%1\nCOM3\t%2\t\tbusy\n  open in: %3 (process %4)\n")
                                             .arg(devices.comPath(1), devices.comPath(3),
                                                  QCoreApplication::applicationName().left(15))
                                             .arg(QCoreApplication::applicationPid()));
}

QTEST_GUILESS_MAIN(CtlConnectTest)
#include "tst_ctl_connect.moc"
