#include "protocol/CodeTables.h"
#include "serial/DeviceLoss.h"
#include "serial/HostLink.h"
#include "serial/MSComm.h"

#include "DeviceDir.h"
#include "PatternBytes.h"
#include "PtyPair.h"

#include <QAbstractEventDispatcher>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <poll.h>
#include <thread>

namespace {

// The host settings of a speed text and a parity code; none for the code -1.
std::optional<HostSettings> HostAt(const QString &speed, int parityCode)
{
    if (parityCode < 0)
        return std::nullopt;
    return HostSettings{protocol::CodeOfExactText(protocol::speedTable, speed).value(), parityCode};
}

// Opens COM3 as the host link does, on a pty linked into the device folder.
bool OpenOnPty(MSComm &comm, const DeviceDir &dir, const PtyPair &pty, const QString &speed = "9600",
               int parityCode = 0)
{
    if (!pty.isValid() || !pty.linkAs(dir.comPath(3)))
        return false;
    OpenHostLink(comm, 3, HostAt(speed, parityCode));
    return comm.PortOpen();
}

qint64 ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

} // namespace

class TestMSComm : public QObject
{
    Q_OBJECT
private slots:
    void openHostLinkReopensWithNewSettings_data();
    void openHostLinkReopensWithNewSettings();
    void onCommReportsReceivedData();
    void inputCollectsBytesThatArrivedDuringSleep();
    void largeBurstArrivesWholeAndInOrder();
    void outputWritesExactBytes();
    void vanishedDeviceClosesPortOnce();
    void lossDuringOutputIsKnownWhenOutputReturns();
    void lossIsToldFromTheDescriptor_data();
    void lossIsToldFromTheDescriptor();
    void staleReadinessKeepsThePortOpen_data();
    void staleReadinessKeepsThePortOpen();
};

void TestMSComm::openHostLinkReopensWithNewSettings_data()
{
    QTest::addColumn<QString>("speed");
    QTest::addColumn<int>("parityCode");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<unsigned>("lineSpeed");
    QTest::addColumn<bool>("odd");
    QTest::newRow("9600 none") << "9600" << 0 << "9600,N,8,1" << 9600u << false;
    QTest::newRow("14400 odd, a custom rate") << "14400" << 2 << "14400,O,8,1" << 14400u << true;
    // Even parity is not visible on a pty; the speed and PARODD cleared are.
    QTest::newRow("115200 even") << "115200" << 1 << "115200,E,8,1" << 115200u << false;
    QTest::newRow("mark, which no list offers") << "1200" << 3 << "1200,M,8,1" << 1200u << true;
    QTest::newRow("no host settings keep the line's") << "19200" << -1 << "1200,O,8,1" << 1200u << true;
}

void TestMSComm::openHostLinkReopensWithNewSettings()
{
    QFETCH(QString, speed);
    QFETCH(int, parityCode);
    QFETCH(QString, settings);
    QFETCH(unsigned, lineSpeed);
    QFETCH(bool, odd);

    DeviceDir dir;
    PtyPair pty;
    MSComm comm;
    QVERIFY(OpenOnPty(comm, dir, pty, "1200", 2));
    QCOMPARE(pty.slaveSettings().speed, 1200u);
    // Bytes the open port has not taken yet: a real reopen discards them.
    QVERIFY(pty.write("stale"));
    QThread::msleep(50);

    OpenHostLink(comm, 3, HostAt(speed, parityCode));

    QVERIFY(comm.PortOpen());
    QCOMPARE(comm.CommPort(), 3);
    QCOMPARE(comm.Settings(), settings);
    const PtyPair::LineSettings line = pty.slaveSettings();
    QCOMPARE(line.speed, lineSpeed);
    QCOMPARE(line.parityOdd, odd);
    QCOMPARE(line.dataBits, 8);
    QVERIFY(!line.twoStopBits);
    QCOMPARE(comm.InBufferCount(), 0);
    QCOMPARE(comm.InputLen(), 0);
    QCOMPARE(comm.RThreshold(), 1);
}

void TestMSComm::onCommReportsReceivedData()
{
    DeviceDir dir;
    PtyPair pty;
    MSComm comm;
    QVERIFY(OpenOnPty(comm, dir, pty));
    QByteArray received;
    QList<int> events;
    connect(&comm, &MSComm::OnComm, this, [&] {
        events << comm.CommEvent();
        received += comm.Input();
    });

    QVERIFY(pty.write("connect ok\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(received, QByteArray("connect ok\r\n"), 5000);
    QCOMPARE(events.value(0), int(MSComm::comEvReceive));
    QCOMPARE(comm.InBufferCount(), 0);
}

void TestMSComm::inputCollectsBytesThatArrivedDuringSleep()
{
    DeviceDir dir;
    PtyPair pty;
    MSComm comm;
    QVERIFY(OpenOnPty(comm, dir, pty));
    int calls = 0;
    QByteArray received;
    // The receive handler's shape: woken by the first bytes, it sleeps, then takes everything.
    connect(&comm, &MSComm::OnComm, this, [&] {
        ++calls;
        if (calls == 1) {
            pty.write(QByteArray("-second"));
            QThread::msleep(300);
            pty.write(QByteArray("-third"));
            QThread::msleep(100);
        }
        received += comm.Input();
    });

    QVERIFY(pty.write("first"));
    QTRY_VERIFY_WITH_TIMEOUT(calls > 0, 5000);
    QCOMPARE(received, QByteArray("first-second-third"));
    // Input took everything, so nothing is left to announce.
    QTest::qWait(300);
    QCOMPARE(calls, 1);
}

void TestMSComm::largeBurstArrivesWholeAndInOrder()
{
    DeviceDir dir;
    PtyPair pty;
    MSComm comm;
    QVERIFY(OpenOnPty(comm, dir, pty));
    QByteArray received;
    connect(&comm, &MSComm::OnComm, this, [&] { received += comm.Input(); });

    const QByteArray burst = PatternBytes(64 * 1024); // 64 times the classic control's input buffer
    std::atomic<bool> written = false;
    // Joined on every way out, a failed check included: a joinable thread would abort the run.
    std::jthread writer([&] { written = pty.write(burst); });
    QTRY_VERIFY_WITH_TIMEOUT(received.size() >= burst.size(), 40000);
    writer.join();
    QVERIFY(written);
    QCOMPARE(received.size(), burst.size());
    QVERIFY(received == burst);
}

void TestMSComm::outputWritesExactBytes()
{
    DeviceDir dir;
    PtyPair pty;
    MSComm comm;
    QVERIFY(OpenOnPty(comm, dir, pty));
    const QByteArray bytes = QByteArray::fromHex("000d0a25ff0a0d00");
    comm.Output(bytes);
    // Read without running the event loop: the bytes left during Output itself.
    QCOMPARE(pty.readFor(2000, 200), bytes);
}

void TestMSComm::vanishedDeviceClosesPortOnce()
{
    DeviceDir dir;
    PtyPair pty;
    MSComm comm;
    QVERIFY(OpenOnPty(comm, dir, pty));
    QSignalSpy lost(&comm, &MSComm::portLost);
    QVERIFY(lost.isValid());

    pty.closeMaster();
    QTRY_VERIFY_WITH_TIMEOUT(!comm.PortOpen(), 5000);

    // A port left open would make Qt raise the error in a tight loop for as long as it lasts.
    const qint64 cpuBefore = ProcessCpuMs();
    QTest::qWait(1000);
    const qint64 cpuSpent = ProcessCpuMs() - cpuBefore;
    QVERIFY2(cpuSpent < 500, qPrintable(QString("%1 ms of processor time in 1 s").arg(cpuSpent)));
    QCOMPARE(lost.count(), 1);
    QCOMPARE(lost.at(0).at(0).toString(),
             QStringLiteral("COM3 (%1) stopped working: the device disappeared. The port is closed.").arg(dir.comPath(3)));

    // Nothing to write to, nothing to read, no second report.
    comm.Output("x");
    QCOMPARE(comm.Input(), QByteArray());
    QCOMPARE(lost.count(), 1);
}

// Send checks PortOpen() between frames without running the event loop: the loss must be
// known when Output returns, and reported once the loop runs.
void TestMSComm::lossDuringOutputIsKnownWhenOutputReturns()
{
    DeviceDir dir;
    PtyPair pty;
    MSComm comm;
    QVERIFY(OpenOnPty(comm, dir, pty));
    QSignalSpy lost(&comm, &MSComm::portLost);
    QVERIFY(lost.isValid());

    pty.closeMaster();
    comm.Output("SETMAC");
    QVERIFY(!comm.PortOpen());
    QVERIFY(!comm.checkDevice());
    comm.Output("COMBTL");
    QCOMPARE(lost.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 5000);
    QVERIFY(lost.at(0).at(0).toString().endsWith("stopped working: the device disappeared. The port is closed."));
    QTest::qWait(200);
    QCOMPARE(lost.count(), 1);
}

void TestMSComm::lossIsToldFromTheDescriptor_data()
{
    QTest::addColumn<bool>("nodeExists");
    QTest::addColumn<int>("pollEvents");
    QTest::addColumn<int>("queryErrno");
    QTest::addColumn<QString>("reason"); // empty: the device is still there

    const QString gone = "the device disappeared";
    const QString failed = "the device failed (input/output error)";
    QTest::newRow("quiet line, stale readiness") << true << 0 << 0 << QString();
    QTest::newRow("bytes waiting") << true << int(POLLIN) << 0 << QString();
    QTest::newRow("pty whose other side closed") << true << int(POLLIN | POLLERR | POLLHUP) << int(EIO) << gone;
    QTest::newRow("hang-up alone") << true << int(POLLHUP) << 0 << gone;
    QTest::newRow("descriptor no longer valid") << true << int(POLLNVAL) << int(EBADF) << gone;
    QTest::newRow("node removed") << false << 0 << 0 << gone;
    QTest::newRow("query says no device") << true << 0 << int(ENODEV) << gone;
    QTest::newRow("query says no such device or address") << true << 0 << int(ENXIO) << gone;
    QTest::newRow("error on the descriptor") << true << int(POLLERR) << 0 << failed;
    QTest::newRow("query fails with EIO") << true << 0 << int(EIO) << failed;
    QTest::newRow("query refused, not a tty matter") << true << 0 << int(ENOTTY) << QString();
}

void TestMSComm::lossIsToldFromTheDescriptor()
{
    QFETCH(bool, nodeExists);
    QFETCH(int, pollEvents);
    QFETCH(int, queryErrno);
    QFETCH(QString, reason);
    const std::optional<QString> loss = DeviceLossReason({nodeExists, short(pollEvents), queryErrno});
    QCOMPARE(loss.value_or(QString()), reason);
}

// The event loop's poll saw bytes, then a receive handler took them through Input before the
// port's own read notifier ran: that notifier reads 0 bytes, which Qt 6.4 reports as a
// ReadError with whatever errno was left over. The device is fine and must stay open.
void TestMSComm::staleReadinessKeepsThePortOpen_data()
{
    QTest::addColumn<int>("leftoverErrno");
    QTest::newRow("ENOTTY left over, as seen") << ENOTTY;
    QTest::newRow("ENOENT left over, as seen") << ENOENT;
    // Qt files EAGAIN under ResourceError and switches its read notifier off.
    QTest::newRow("EAGAIN left over") << EAGAIN;
    // The errno of a real loss, left over from something else.
    QTest::newRow("EIO left over") << EIO;
}

void TestMSComm::staleReadinessKeepsThePortOpen()
{
    QFETCH(int, leftoverErrno);
    // Within one pass, GLib's loop (Qt's default here) polls first and then dispatches posted
    // calls before socket notifiers: that is what makes the readiness stale on purpose.
    QVERIFY2(QByteArray(QAbstractEventDispatcher::instance()->metaObject()->className()).contains("Glib"),
             "this test needs the GLib event dispatcher");
    DeviceDir dir;
    PtyPair pty;
    MSComm comm;
    QVERIFY(OpenOnPty(comm, dir, pty));
    QSignalSpy lost(&comm, &MSComm::portLost);
    QVERIFY(lost.isValid());
    QByteArray received;
    connect(&comm, &MSComm::OnComm, this, [&] { received += comm.Input(); });

    QVERIFY(pty.write("first"));
    // The bytes wait in the line; no event loop has run, so nobody has read them.
    QVERIFY(pty.waitUntilSlaveReadable(5000));
    QMetaObject::invokeMethod(
        this,
        [&] {
            received += comm.Input();
            errno = leftoverErrno;
        },
        Qt::QueuedConnection);
    // One pass: the poll sees the bytes, the posted call drains them, then the port's read
    // notifier acts on the readiness it was given.
    QCoreApplication::processEvents();
    QCOMPARE(received, QByteArray("first"));

    QTest::qWait(200);
    QVERIFY2(lost.isEmpty(), qPrintable(lost.value(0).value(0).toString()));
    QVERIFY(comm.PortOpen());
    // Later bytes still arrive whole, announced as before.
    const QByteArray more = PatternBytes(4096);
    QVERIFY(pty.write(more));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 5 + more.size(), 10000);
    QVERIFY(received == "first" + more);
    QCOMPARE(lost.count(), 0);
    QVERIFY(comm.PortOpen());
}

QTEST_GUILESS_MAIN(TestMSComm)
#include "tst_mscomm.moc"
