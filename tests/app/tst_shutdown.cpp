/*
 * Checks that closing the main window ends the program exactly once, with or without an open port.
 * When a port is open, closing it must also release the device and stop the timers, and it must
 * leave the log, the status and the buttons as they were. EndCounter swaps in a counting end
 * handler for the life of each test, and ProcessHolds looks through /proc/self/fd to tell whether
 * the pty is still held open.
 */
#include "DeviceDir.h"
#include "PtyPair.h"

#include "app/Form1.h"
#include "app/ProgramEnd.h"
#include "serial/MSComm.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class ShutdownTest : public QObject
{
    Q_OBJECT
private slots:
    void closingClosesThePortSilentlyAndEnds();
    void closingWithThePortClosedEnds();
};

namespace {

// Whether this process still holds the device open.
bool ProcessHolds(const QString &devicePath)
{
    // Each entry here is a link named after one of this process's descriptors, and its target is
    // the path that descriptor opened.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        if (fd.symLinkTarget() == devicePath)
            return true;
    }
    return false;
}

// Counts the program's ends while it lives and restores the real end however the test leaves,
// also when a check fails halfway: the handler refers to this object.
class EndCounter
{
public:
    // The handler captures this, so the counter must not be copied or moved; the two deleted
    // members below make sure of that.
    EndCounter() { setEndProgramHandler([this] { ++ends; }); }
    // An empty handler puts the program's real end back.
    ~EndCounter() { setEndProgramHandler({}); }
    EndCounter(const EndCounter &) = delete;
    EndCounter &operator=(const EndCounter &) = delete;
    int ends = 0;
};

} // namespace

void ShutdownTest::closingClosesThePortSilentlyAndEnds()
{
    DeviceDir devices;
    PtyPair port;
    QVERIFY(port.linkAs(devices.comPath(2)));
    EndCounter counter;

    Form1 form;
    form.Show();
    form.MSComm1->setCommPort(2);
    QVERIFY(form.MSComm1->setSettings("9600,N,8,1"));
    form.MSComm1->setPortOpen(true);
    QVERIFY(form.MSComm1->PortOpen());
    QVERIFY(ProcessHolds(port.slavePath()));
    // These steps put the window in the state a finished Connect leaves: connected, with the
    // setting buttons on and the three timers running.
    form.connected = true;
    form.setStatus("connected");
    form.EnableSettingButtons();
    form.Timer1->start();
    form.Timer4->start();
    form.Timer5->start();
    const QString logBefore = form.logText();

    // A true result means the close was accepted, not refused.
    QVERIFY(form.close());

    QCOMPARE(counter.ends, 1);
    QVERIFY(!form.MSComm1->PortOpen());
    QVERIFY(!ProcessHolds(port.slavePath()));
    QVERIFY(!form.Timer1->isActive() && !form.Timer4->isActive() && !form.Timer5->isActive());
    // Closing is silent: nothing is logged, the status text stays, and Read keeps its enabled
    // state.
    QCOMPARE(form.logText(), logBefore);
    QCOMPARE(form.status(), QString("connected"));
    QVERIFY(form.cmdRead->isEnabled());
}

void ShutdownTest::closingWithThePortClosedEnds()
{
    DeviceDir devices;
    EndCounter counter;
    Form1 form;
    form.Show();
    const QString logBefore = form.logText();
    QVERIFY(form.close());
    QCOMPARE(counter.ends, 1);
    QCOMPARE(form.logText(), logBefore);
}

QTEST_MAIN(ShutdownTest)
#include "tst_shutdown.moc"
