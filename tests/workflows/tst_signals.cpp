/*
 * Runs a separate probe program against a simulated converter on COM1, signals it in one of three
 * phases, and checks how it ends. Probe starts the program with the phase as its only argument and
 * waits for a line that begins with "ready ". After the signal, the test checks the exit status
 * and code, the empty standard output, the removed lock file and, in the send phase, the frames
 * the simulator received. A second probe must then connect to the same port, which shows that the
 * first one released it.
 */
#include "DeviceDir.h"
#include "SimConverter.h"
#include "serial/OpenFailure.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QDeadlineTimer>
#include <QTest>

#include <csignal>

namespace {

// The utility's lock on the simulator's port, wherever Qt keeps it.
bool LockFileExists(const SimConverter &sim)
{
    // The lock name is derived from the resolved path of the simulator's port, not from the COM
    // link that the program opens.
    const QString name = LockFileNameFor(QFileInfo(sim.slavePath()).canonicalFilePath());
    return QFile::exists(QStringLiteral("/var/lock/") + name) || QFile::exists(QStringLiteral("/run/lock/") + name);
}

struct Probe {
    QProcess process;
    QByteArray readyLine;

    // Returns true only when the program's first line starts with "ready ". A program that exits,
    // or stays silent for 20 seconds, gives false. Output is polled in 100 ms waits, and the
    // trimmed line is kept in readyLine.
    bool start(const QString &phase)
    {
        process.start(QStringLiteral(SIGNAL_PROBE), {phase});
        if (!process.waitForStarted())
            return false;
        QDeadlineTimer deadline(20000);
        while (!process.canReadLine() && process.state() == QProcess::Running && !deadline.hasExpired())
            process.waitForReadyRead(100);
        readyLine = process.readLine().trimmed();
        return readyLine.startsWith("ready ");
    }
    // Sends the signal directly with kill, so any signal number can be tested, not only the ones
    // QProcess offers.
    void signal(int number) const { ::kill(pid_t(process.processId()), number); }
    // True when the program has already ended, or ends within 10 seconds.
    bool finish() { return process.state() == QProcess::NotRunning || process.waitForFinished(10000); }
};

// Every command Send writes, in order, from CONNECT to the closing RESET. A single signal during
// Send must still let all of them out.
const QByteArrayList allFrames = {"CONNECT", "SETLIP", "SETGATE", "SETZYM", "SETLPORTA", "SETPRO",
                                  "SETMAC", "COMBTL", "COMJY", "RSTTIME", "SETSIPA", "SETSPORTA", "USESVRA", "RESET"};

} // namespace

// A logout, kill or Ctrl-C closes the window as its close box does: the port is closed, its lock
// file removed, and Send first finishes its frames and RESET.
class SignalsTest : public QObject
{
    Q_OBJECT
private slots:
    void closesCleanly_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<int>("status");
        // Only SIGINT gives a nonzero code here: 130 is 128 plus SIGINT's number, 2. Every other
        // row must exit with 0.
        QTest::newRow("SIGTERM at rest") << "rest" << SIGTERM << 0;
        QTest::newRow("SIGHUP at rest") << "rest" << SIGHUP << 0;
        QTest::newRow("SIGTERM while connected") << "connected" << SIGTERM << 0;
        QTest::newRow("SIGINT while connected") << "connected" << SIGINT << 130;
        QTest::newRow("SIGTERM during Send's frames") << "send" << SIGTERM << 0;
    }
    void closesCleanly()
    {
        QFETCH(QString, phase);
        QFETCH(int, signalNumber);
        QFETCH(int, status);
        DeviceDir devices;
        SimConverter sim;
        QVERIFY2(sim.startAsCom(devices, 1), qPrintable(sim.errorString()));
        Probe probe;
        QVERIFY(probe.start(phase));
        if (phase == "send")
            QVERIFY(sim.waitForFrames(3)); // SETGATE is out: the frames are going
        // The lock exists only once the port is open, so it is not checked at rest.
        if (phase != "rest")
            QVERIFY(LockFileExists(sim));

        probe.signal(signalNumber);

        QVERIFY(probe.finish());
        QCOMPARE(probe.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.process.exitCode(), status);
        QCOMPARE(probe.process.readAll(), QByteArray()); // no handler resumed
        QVERIFY(!LockFileExists(sim));
        if (phase == "send") {
            // Frames written just before exit may still be reaching the simulator, so commands is
            // read after a short wait.
            QTest::qWait(300);
            QCOMPARE(sim.commands(), allFrames);
        }
        // The next start has the port.
        Probe next;
        // Starting connected needs the port and its lock, so this fails if the first run left
        // either behind.
        QVERIFY(next.start(QStringLiteral("connected")));
        QCOMPARE(next.readyLine, QByteArray("ready connected"));
        QVERIFY(LockFileExists(sim));
        next.signal(SIGTERM);
        QVERIFY(next.finish());
        QCOMPARE(next.process.exitCode(), 0);
    }

    // A second signal while Send finishes ends it at once and says what the converter got.
    void secondSignalDuringSendEndsAtOnce()
    {
        DeviceDir devices;
        SimConverter sim;
        QVERIFY2(sim.startAsCom(devices, 1), qPrintable(sim.errorString()));
        Probe probe;
        QVERIFY(probe.start(QStringLiteral("send")));
        QVERIFY(sim.waitForFrames(3));
        probe.signal(SIGTERM);
        // The 50 ms gap lets the first signal begin the orderly close before the second one
        // arrives.
        QTest::qWait(50);
        probe.signal(SIGTERM);

        QVERIFY(probe.finish());
        // 128 plus the signal's number: the second signal ends the program at once instead of
        // after RESET.
        QCOMPARE(probe.process.exitCode(), 128 + SIGTERM);
        const QString error = QString::fromLocal8Bit(probe.process.readAllStandardError());
        QVERIFY2(error.contains(QStringLiteral("Settings sent: Converter IP, Gateway")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("No RESET went out")), qPrintable(error));
        QVERIFY(!LockFileExists(sim));
        QTest::qWait(300);
        const QByteArrayList sent = sim.commands();
        // The converter got neither RESET nor a full set of frames.
        QVERIFY2(!sent.contains("RESET") && sent.size() < allFrames.size(), sent.join(' ').constData());
        // Every frame the converter got is named on stderr (after the CONNECT).
        QCOMPARE(error.section(QStringLiteral("Settings sent: "), 1).section(QLatin1Char('.'), 0, 0).count(QLatin1Char(',')) + 1,
                 sent.size() - 1);
    }
};

QTEST_GUILESS_MAIN(SignalsTest)
#include "tst_signals.moc"
