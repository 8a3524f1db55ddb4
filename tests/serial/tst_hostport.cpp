#include "serial/HostPort.h"

#include "LockPoller.h"
#include "PatternBytes.h"
#include "PtyPair.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <optional>
#include <thread>
#include <unistd.h>

namespace {

const LineSettings at9600None{9600, QSerialPort::NoParity};

QString LabelOf(const PtyPair &pty)
{
    return QStringLiteral("COM3 (") + pty.slavePath() + QLatin1Char(')');
}

bool OpenOnPty(HostPort &port, const PtyPair &pty, const LineSettings &line = at9600None)
{
    return pty.isValid() && !port.open(pty.slavePath(), line, LabelOf(pty)) && port.isUsable();
}

} // namespace

class TestHostPort : public QObject
{
    Q_OBJECT
private slots:
    void reconfigureKeepsTheLockAndDropsStaleInput();
    void writeHandsEverythingToTheSystem();
    void floodIsHeldOnlyUpToTheBound();
    void stalledDeviceHoldsAWriteOnlyForItsBound();
    void lossIsFoundOnceAndTold_data();
    void lossIsFoundOnceAndTold();
};

void TestHostPort::reconfigureKeepsTheLockAndDropsStaleInput()
{
    PtyPair pty;
    HostPort port;
    QVERIFY(OpenOnPty(port, pty, {1200, QSerialPort::OddParity}));
    // Another program that takes the port the moment its lock is gone.
    std::optional<LockPoller> poller;
    if (::access("/var/lock", W_OK) == 0)
        poller.emplace(pty.slavePath());
    QVERIFY(pty.write("stale"));
    QVERIFY(pty.waitUntilSlaveReadable(5000));

    QVERIFY(port.reconfigure({14400, QSerialPort::NoParity}));

    QVERIFY(port.isUsable());
    const PtyPair::LineSettings line = pty.slaveSettings();
    QCOMPARE(line.speed, 14400u);
    QVERIFY(!line.parityOdd);
    QCOMPARE(port.bytesAvailable(), 0);
    QVERIFY(!port.waitForInput(200));
    QVERIFY(pty.write("fresh"));
    QVERIFY(port.waitForInput(5000));
    QCOMPARE(port.readAll(), QByteArray("fresh"));
    if (poller)
        QCOMPARE(poller->taken(), 0);
}

// No event loop runs here: what the system has not taken when write() returns stays behind.
void TestHostPort::writeHandsEverythingToTheSystem()
{
    PtyPair pty;
    HostPort port;
    QVERIFY(OpenOnPty(port, pty));
    // Far more than the line's buffers hold: write() hands it over as the other side reads.
    const QByteArray bytes = PatternBytes(1024 * 1024);
    QByteArray received;
    std::jthread reader([&] { received = pty.readAtLeast(int(bytes.size()), 30000); });

    QVERIFY(port.write(bytes));
    reader.join();
    QCOMPARE(received.size(), bytes.size());
    QVERIFY(received == bytes);
}

// A device that talks without end: the port holds at most its bound, the rest waits in the
// system, and every byte still arrives, in order.
void TestHostPort::floodIsHeldOnlyUpToTheBound()
{
    PtyPair pty;
    HostPort port;
    QVERIFY(OpenOnPty(port, pty));
    const QByteArray bytes = PatternBytes(1024 * 1024);
    std::jthread device([&] { pty.write(bytes); });

    QVERIFY(port.waitForInput(10000));
    port.pullWaitingInput(QDeadlineTimer(3000));
    QVERIFY2(port.bytesAvailable() <= hostPortHoldsAtMost, qPrintable(QString::number(port.bytesAvailable())));
    QByteArray received;
    QDeadlineTimer deadline(30000);
    while (received.size() < bytes.size() && !deadline.hasExpired()) {
        port.pullWaitingInput(QDeadlineTimer(100));
        QVERIFY(port.bytesAvailable() <= hostPortHoldsAtMost);
        received += port.readAll();
    }
    QCOMPARE(received.size(), bytes.size());
    QVERIFY(received == bytes);
}

// A device that stopped reading is no loss: write() gives up its hand-over at the bound and
// the rest leaves once the event loop runs.
void TestHostPort::stalledDeviceHoldsAWriteOnlyForItsBound()
{
    PtyPair pty;
    HostPort port;
    QVERIFY(OpenOnPty(port, pty));
    const QByteArray bytes = PatternBytes(1024 * 1024);

    QVERIFY(port.write(bytes));
    QVERIFY(port.isUsable());
    QVERIFY(!port.lost());

    QByteArray received;
    std::atomic<bool> done = false;
    std::jthread reader([&] {
        received = pty.readAtLeast(int(bytes.size()), 30000);
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 40000);
    QVERIFY(received == bytes);
    QVERIFY(port.isUsable());
}

void TestHostPort::lossIsFoundOnceAndTold_data()
{
    QTest::addColumn<QString>("foundBy");
    QTest::newRow("waiting for input") << "waitForInput";
    QTest::newRow("pulling waiting input") << "pullWaitingInput";
    QTest::newRow("writing") << "write";
    QTest::newRow("looking at the device") << "checkDevice";
}

void TestHostPort::lossIsFoundOnceAndTold()
{
    QFETCH(QString, foundBy);
    PtyPair pty;
    HostPort port;
    QVERIFY(OpenOnPty(port, pty));
    QSignalSpy lost(&port, &HostPort::deviceLost);
    QVERIFY(lost.isValid());
    const auto find = [&] {
        if (foundBy == "waitForInput")
            return port.waitForInput(5000);
        if (foundBy == "pullWaitingInput") {
            port.pullWaitingInput();
            return port.isUsable();
        }
        if (foundBy == "write")
            return port.write("CONNECT");
        return port.checkDevice();
    };
    // A quiet line is no loss.
    QVERIFY(!port.waitForInput(50));
    QVERIFY(port.checkDevice());
    QCOMPARE(port.lossText(LossTextEnding::AtReason), QString());

    pty.closeMaster();
    QVERIFY(!find());

    QVERIFY(port.lost());
    QVERIFY(!port.isUsable());
    // The owner closes it, from where that is safe.
    QVERIFY(port.isOpen());
    QCOMPARE(lost.count(), 1);
    QCOMPARE(port.lossText(LossTextEnding::AtReason), LabelOf(pty) + " stopped working: the device disappeared.");
    QCOMPARE(port.lossText(LossTextEnding::PortIsClosed),
             LabelOf(pty) + " stopped working: the device disappeared. The port is closed.");
    // Found again, told no more.
    QVERIFY(!find());
    QVERIFY(!port.write("RESET"));
    QCOMPARE(lost.count(), 1);
    port.close();
    QVERIFY(!port.isOpen());
}

QTEST_GUILESS_MAIN(TestHostPort)
#include "tst_hostport.moc"
