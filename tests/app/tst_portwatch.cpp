#include "DeviceDir.h"
#include "PtyPair.h"
#include "app/Form1.h"
#include "app/PortListWatch.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

// The port list follows adapters that come and go after start-up.
class PortWatchTest : public QObject
{
    Q_OBJECT
private slots:
    void firstPortMakesConnectUsable();
    void selectionStaysWhileOthersComeAndGo();
    void waitsWhileTheListIsInUse();
    void followsTheFolderBack_data();
    void followsTheFolderBack();
};

namespace {

QStringList Entries(const QComboBox *list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    return entries;
}

} // namespace

// A window that started with no port: an adapter plugged in later is listed, logged and
// usable, without being opened; unplugged, it goes again.
void PortWatchTest::firstPortMakesConnectUsable()
{
    DeviceDir devices;
    Form1 form;
    StartPortListWatch(form);
    form.Show();
    QVERIFY(Entries(form.com).isEmpty());
    QVERIFY(!form.cmdOpenPort->isEnabled());

    PtyPair adapter;
    QVERIFY(adapter.isValid());
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    QVERIFY(::inotify_add_watch(watch, adapter.slavePath().toLocal8Bit().constData(), IN_OPEN) >= 0);
    // Not a device: the presence rules of start-up keep it out.
    QTemporaryFile notADevice;
    QVERIFY(notADevice.open());
    QVERIFY(QFile::link(notADevice.fileName(), devices.comPath(4)));
    QVERIFY(adapter.linkAs(devices.comPath(3)));

    QTRY_COMPARE_WITH_TIMEOUT(Entries(form.com), QStringList{"COM3"}, 5000);
    QCOMPARE(form.com->currentText(), QStringLiteral("COM3"));
    QVERIFY(form.cmdOpenPort->isEnabled() && form.com->isEnabled());
    QVERIFY2(form.logText().endsWith(QStringLiteral("\r\nCOM3 appeared.")), qPrintable(form.logText()));
    QVERIFY(form.com->itemData(0, Qt::ToolTipRole).toString().contains(devices.comPath(3)));
    alignas(inotify_event) char events[4096];
    QCOMPARE(::read(watch, events, sizeof events), ssize_t(-1)); // nothing opened it
    ::close(watch);

    QVERIFY(QFile::remove(devices.comPath(3)));
    QTRY_VERIFY_WITH_TIMEOUT(Entries(form.com).isEmpty(), 5000);
    QVERIFY(form.logText().endsWith(QStringLiteral("\r\nCOM3 disappeared.")));
    QVERIFY(!form.cmdOpenPort->isEnabled() && !form.com->isEnabled());
}

void PortWatchTest::selectionStaysWhileOthersComeAndGo()
{
    DeviceDir devices;
    PtyPair port1, port2, port5;
    QVERIFY(port2.linkAs(devices.comPath(2)) && port5.linkAs(devices.comPath(5)));
    Form1 form;
    StartPortListWatch(form);
    form.Show();
    form.com->setCurrentIndex(1);
    QCOMPARE(form.com->currentText(), QStringLiteral("COM5"));

    QVERIFY(port1.linkAs(devices.comPath(1)));
    QTRY_COMPARE_WITH_TIMEOUT(Entries(form.com), (QStringList{"COM1", "COM2", "COM5"}), 5000);
    QCOMPARE(form.com->currentText(), QStringLiteral("COM5"));
    QVERIFY(QFile::remove(devices.comPath(2)));
    QTRY_COMPARE_WITH_TIMEOUT(Entries(form.com), (QStringList{"COM1", "COM5"}), 5000);
    QCOMPARE(form.com->currentText(), QStringLiteral("COM5"));
    QVERIFY(form.logText().endsWith(QStringLiteral("\r\nCOM1 appeared.\r\nCOM2 disappeared.")));

    // The selected port goes: the first one left is selected, and the log says so, as the
    // next Connect goes there.
    QVERIFY(QFile::remove(devices.comPath(5)));
    QTRY_COMPARE_WITH_TIMEOUT(Entries(form.com), QStringList{"COM1"}, 5000);
    QCOMPARE(form.com->currentText(), QStringLiteral("COM1"));
    QVERIFY2(form.logText().endsWith(QStringLiteral("\r\nCOM5 disappeared.\r\nCOM1 is selected now.")),
             qPrintable(form.logText()));
}

// Connect, Read and Send disable the list while they run: a change waits for their end, so
// that the port they work on keeps its entry.
void PortWatchTest::waitsWhileTheListIsInUse()
{
    DeviceDir devices;
    PtyPair port1, port2;
    QVERIFY(port1.linkAs(devices.comPath(1)));
    Form1 form;
    StartPortListWatch(form);
    form.Show();
    form.DisableConnectControls();

    QVERIFY(port2.linkAs(devices.comPath(2)));
    QVERIFY(QFile::remove(devices.comPath(1)));
    QTest::qWait(800);
    QCOMPARE(Entries(form.com), QStringList{"COM1"});

    form.EnableConnectControls();
    QTRY_COMPARE_WITH_TIMEOUT(Entries(form.com), QStringList{"COM2"}, 5000);
    QVERIFY(form.logText().endsWith(QStringLiteral("\r\nCOM1 disappeared.\r\nCOM2 appeared.\r\nCOM2 is selected now.")));
}

// The device folder renamed away or removed, and made again: the list empties, then follows
// the new folder, and Connect is usable again.
void PortWatchTest::followsTheFolderBack_data()
{
    QTest::addColumn<bool>("removed"); // else renamed away
    QTest::newRow("renamed away") << false;
    QTest::newRow("removed") << true;
}

void PortWatchTest::followsTheFolderBack()
{
    QFETCH(bool, removed);
    DeviceDir devices;
    PtyPair port1, port2;
    QVERIFY(port1.linkAs(devices.comPath(1)));
    Form1 form;
    StartPortListWatch(form);
    form.Show();
    QCOMPARE(Entries(form.com), QStringList{"COM1"});

    const QString away = devices.path() + QStringLiteral(".away");
    if (removed)
        QVERIFY(QFile::remove(devices.comPath(1)) && QDir().rmdir(devices.path()));
    else
        QVERIFY(QDir().rename(devices.path(), away));
    QTRY_VERIFY_WITH_TIMEOUT(Entries(form.com).isEmpty(), 5000);
    QVERIFY(!form.cmdOpenPort->isEnabled());

    QVERIFY(QDir().mkdir(devices.path()));
    QVERIFY(port2.linkAs(devices.comPath(2)));
    QTRY_COMPARE_WITH_TIMEOUT(Entries(form.com), QStringList{"COM2"}, 5000);
    QVERIFY(form.cmdOpenPort->isEnabled());
    // Changes in the new folder are followed too.
    QVERIFY(port1.linkAs(devices.comPath(1)));
    QTRY_COMPARE_WITH_TIMEOUT(Entries(form.com), (QStringList{"COM1", "COM2"}), 5000);
    if (!removed)
        QVERIFY(QDir(away).removeRecursively());
}

QTEST_MAIN(PortWatchTest)
#include "tst_portwatch.moc"
