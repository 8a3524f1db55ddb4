/*
 * Checks the main window as it first appears. This covers which ports it finds in the DeviceDir
 * and how it lists and logs them, and that finding them opens no device. It also covers the
 * window's size, timers, buttons, first field values, caption layout, the Clear button and fonts.
 * Ports are pseudo-terminals from PtyPair, linked into the device folder under COM names; a folder
 * with no links gives the no-port case. Each test builds its own window with MakeMainWindow and
 * calls Show before checking it.
 */
#include "DeviceDir.h"
#include "PtyPair.h"

#include "app/Form1.h"
#include "workflows/MainWindow.h"
#include "app/LogPane.h"
#include "serial/MSComm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include <sys/inotify.h>
#include <unistd.h>

class StartupTest : public QObject
{
    Q_OBJECT
private slots:
    void portsFoundAreListedAndLogged();
    void discoveryOpensNoDevice();
    void portToolTipIsPlainText();
    void noPortLeavesConnectDisabled();
    void initialState();
    void fieldsAndListsHoldTheirFirstTexts_data();
    void fieldsAndListsHoldTheirFirstTexts();
    void noCaptionIsClippedOrCovered();
    void clearEmptiesTheLogOnly();
    void everyControlHasTheWindowFont();
};

namespace {

// Item texts of a combo box in order, so that whole lists compare in one step.
QStringList Entries(const QComboBox *list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    return entries;
}

} // namespace

void StartupTest::portsFoundAreListedAndLogged()
{
    DeviceDir devices;
    // COM3 and COM5 are live pseudo-terminals, and COM7 is a link to a path that does not exist.
    // Only the first two may be listed.
    PtyPair port3, port5;
    QVERIFY(port3.isValid() && port5.isValid());
    QVERIFY(port3.linkAs(devices.comPath(3)));
    QVERIFY(port5.linkAs(devices.comPath(5)));
    // A dangling link is no port.
    QVERIFY(QFile::link(devices.path() + "/nothing-here", devices.comPath(7)));

    const std::unique_ptr<Form1> window = MakeMainWindow();
    Form1 &form = *window;
    form.Show();
    QVERIFY(form.isVisible());

    QCOMPARE(Entries(form.com), QStringList({"COM3", "COM5"}));
    QCOMPARE(form.com->currentIndex(), 0);
    QCOMPARE(form.com->currentText(), QString("COM3"));
    // The tooltip names the device path behind the entry.
    QVERIFY(form.com->itemData(0, Qt::ToolTipRole).toString().contains(devices.comPath(3)));
    // One port per line with CR LF between them, then "detected." on its own line.
    QCOMPARE(form.logText(), QString("COM3\r\nCOM5\r\ndetected."));
    // The tooltip shows the device's text as text, whatever it looks like.
    QTextDocument shown;
    shown.setHtml(form.com->itemData(0, Qt::ToolTipRole).toString());
    QCOMPARE(shown.toPlainText(), devices.comPath(3));
    // The log's caret sits at the end of the text.
    QCOMPARE(form.txtRev->SelStart(), form.logText().size());
    QVERIFY(form.cmdOpenPort->isEnabled());
    QVERIFY(form.com->isEnabled());
    QVERIFY(!form.com->isEditable());

    // The load handler runs once, however often the window is shown.
    form.Show();
    // Still two ports and nine speeds: a second run of the load handler would have added entries
    // again.
    QCOMPARE(form.com->count(), 2);
    QCOMPARE(form.Bps->count(), 9);
}

// Opening a tty raises DTR and RTS: start-up must find the ports without opening any. The
// kernel reports every open of a watched device node to inotify.
void StartupTest::discoveryOpensNoDevice()
{
    DeviceDir devices;
    PtyPair port1, port4;
    QVERIFY(port1.isValid() && port4.isValid());
    QVERIFY(port1.linkAs(devices.comPath(1)));
    QVERIFY(port4.linkAs(devices.comPath(4)));
    // Non-blocking, so a read with no event waiting fails at once instead of blocking, which ends
    // the loop in opens.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    for (const PtyPair *port : {&port1, &port4})
        QVERIFY(::inotify_add_watch(watch, port->slavePath().toLocal8Bit().constData(), IN_OPEN) >= 0);
    // Counts the inotify events waiting. Each event is a fixed header followed by len bytes of
    // name, so the step through the buffer is sizeof(inotify_event) plus len. Reading consumes the
    // events, so each call counts only the opens since the last one.
    const auto opens = [watch] {
        int count = 0;
        alignas(inotify_event) char events[4096];
        for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
            for (ssize_t at = 0; at < n; at += ssize_t(sizeof(inotify_event)) + reinterpret_cast<inotify_event *>(events + at)->len)
                ++count;
        return count;
    };

    {
        // The window is destroyed when this block ends, before the control open below, so only
        // start-up is counted here.
        const std::unique_ptr<Form1> window = MakeMainWindow();
        Form1 &form = *window;
        form.Show();
        QCOMPARE(Entries(form.com), QStringList({"COM1", "COM4"}));
        QCOMPARE(opens(), 0);
    }

    // The watch does see an open: the same check after one.
    QFile slave(port4.slavePath());
    // An unbuffered open of the slave side, which should give exactly one IN_OPEN event.
    QVERIFY(slave.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
    slave.close();
    QCOMPARE(opens(), 1);
    ::close(watch);
}

// An adapter's description comes from the device: it is shown as text even when it looks
// like markup. A device folder whose name looks like markup stands in for such a description.
void StartupTest::portToolTipIsPlainText()
{
    DeviceDir devices;
    // The folder name holds an HTML tag and an entity. The tooltip, shown as rich text, must give
    // back these same characters.
    const QString folder = devices.path() + "/x<i>&amp;y";
    QVERIFY(QDir().mkdir(folder));
    // Points the window's port scan at this folder, so that com2 inside it is listed as COM2.
    qputenv("VX3915_DEVICE_DIR", folder.toLocal8Bit());
    PtyPair port;
    QVERIFY(port.isValid());
    QVERIFY(port.linkAs(folder + "/com2"));

    const std::unique_ptr<Form1> window = MakeMainWindow();
    Form1 &form = *window;
    form.Show();
    QCOMPARE(Entries(form.com), QStringList({"COM2"}));
    QTextDocument shown;
    shown.setHtml(form.com->itemData(0, Qt::ToolTipRole).toString());
    QCOMPARE(shown.toPlainText(), folder + "/com2");
}

void StartupTest::noPortLeavesConnectDisabled()
{
    DeviceDir devices;
    const std::unique_ptr<Form1> window = MakeMainWindow();
    Form1 &form = *window;
    form.Show();

    // With no entries, currentIndex is -1. The connect, MAC, set, restore and read buttons are
    // disabled, while Clear and the fields stay usable.
    QCOMPARE(form.com->count(), 0);
    QCOMPARE(form.com->currentIndex(), -1);
    QCOMPARE(form.logText(),
             QString("Did not detect any COM PORT.\r\nPlease check the hardware and restart this program."));
    QVERIFY(!form.cmdOpenPort->isEnabled());
    QVERIFY(!form.com->isEnabled());
    for (const char *name : {"cmdMacAddress", "cmdSetAll", "cmdRestore", "cmdRead"})
        QVERIFY2(!form.findChild<QPushButton *>(name)->isEnabled(), name);
    QVERIFY(form.cmdClearText->isEnabled());
    QVERIFY(form.mcuIP->isEnabled());
}

void StartupTest::initialState()
{
    DeviceDir devices;
    PtyPair port;
    QVERIFY(port.linkAs(devices.comPath(1)));
    const std::unique_ptr<Form1> window = MakeMainWindow();
    Form1 &form = *window;
    // Set before Show, so that the checks below show that start-up clears both flags.
    form.connected = true;
    form.handshakeTimedOut = true;
    form.Show();

    QCOMPARE(form.windowTitle(), QString("Velto VX-3915 SET SOFTWARE V1.6"));
    // A fixed size: equal minimum and maximum, and no maximize button.
    QCOMPARE(form.size(), QSize(600, 527));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!form.windowIcon().isNull());
    QVERIFY(form.Picture1->pixmap().size() == QSize(597, 96));

    QVERIFY(!form.connected);
    QVERIFY(!form.handshakeTimedOut);
    QCOMPARE(form.status(), QString("disconnect"));
    QCOMPARE(form.ProgressBar1->minimum(), 0);
    QCOMPARE(form.ProgressBar1->maximum(), 100);
    QCOMPARE(form.ProgressBar1->value(), 0);
    QVERIFY(!form.MSComm1->PortOpen());

    // Each timer has its interval and precise type from the start, but none is running.
    const QList<QPair<QTimer *, int>> timers = {{form.Timer1, 500}, {form.Timer4, 200}, {form.Timer5, 10}};
    for (const auto &[timer, interval] : timers) {
        QVERIFY2(!timer->isActive(), qPrintable(timer->objectName()));
        QCOMPARE(timer->interval(), interval);
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    }
    QVERIFY(form.cmdOpenPort->isEnabled());
    for (QPushButton *button : {form.cmdMacAddress, form.cmdSetAll, form.cmdRestore, form.cmdRead})
        QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));

    QVERIFY(!form.Bps->isVisible());
    QVERIFY(!form.Parity->isVisible());
    QVERIFY(form.Setup->isVisible());
    // Setup lies over the Settings frame and is drawn above it.
    QVERIFY(form.Frame2->geometry().contains(form.Setup->geometry()));
    // Among sibling widgets, later children are drawn above earlier ones, so Setup must come after
    // Frame2 in children().
    QVERIFY(form.children().indexOf(form.Setup) > form.children().indexOf(form.Frame2));

    // No timer ticks before a workflow starts one.
    QSignalSpy ticks1(form.Timer1, &QTimer::timeout), ticks5(form.Timer5, &QTimer::timeout);
    QVERIFY(ticks1.isValid() && ticks5.isValid());
    // 600 ms is longer than Timer1's 500 ms interval, so a running Timer1 would have ticked at
    // least once.
    QTest::qWait(600);
    QCOMPARE(ticks1.count() + ticks5.count(), 0);
}

// A line edit's row gives its text. A combo box's row gives its entries joined by commas, then '|'
// and the current text, as built further down.
void StartupTest::fieldsAndListsHoldTheirFirstTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("mcuIP") << "mcuIP" << "192.168.1.3";
    QTest::newRow("GateIP") << "GateIP" << "192.168.1.0";
    QTest::newRow("mcuZWYM") << "mcuZWYM" << "255.255.255.0";
    QTest::newRow("mcuMAC") << "mcuMAC" << "12-11-02-23-28-08";
    QTest::newRow("LocalPort") << "LocalPort" << "8080";
    QTest::newRow("RstTime") << "RstTime" << "4320";
    QTest::newRow("ServerIP") << "ServerIP" << "192.168.1.8";
    QTest::newRow("ServerPort") << "ServerPort" << "8080";
    QTest::newRow("protocal") << "protocal" << "UDP,TCP|TCP";
    QTest::newRow("UserBtl") << "UserBtl" << "1200,2400,4800,9600,14400,19200,38400,57600,115200|9600";
    QTest::newRow("Bps") << "Bps" << "1200,2400,4800,9600,14400,19200,38400,57600,115200|9600";
    QTest::newRow("JiaoYan") << "JiaoYan" << "None,Even,Odd|None";
    QTest::newRow("Parity") << "Parity" << "None,Even,Odd|None";
}

void StartupTest::fieldsAndListsHoldTheirFirstTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    DeviceDir devices;
    const std::unique_ptr<Form1> window = MakeMainWindow();
    Form1 &form = *window;
    form.Show();
    // A name found as a line edit ends the row here. Any other name must be a combo box that
    // cannot be edited.
    if (auto *field = form.findChild<QLineEdit *>(name)) {
        QCOMPARE(field->text(), text);
        QVERIFY(field->isEnabled());
        return;
    }
    auto *list = form.findChild<QComboBox *>(name);
    QVERIFY(list);
    QVERIFY(!list->isEditable());
    QCOMPARE(Entries(list).join(',') + '|' + list->currentText(), text);
    // The server checkbox starts unchecked; this is checked on each combo box row.
    QVERIFY(!form.EnableServer->isChecked());
}

void StartupTest::noCaptionIsClippedOrCovered()
{
    DeviceDir devices;
    const std::unique_ptr<Form1> window = MakeMainWindow();
    Form1 &form = *window;
    form.Show();
    // A long status text is set first, so the status caption is measured with it rather than with
    // the short default.
    form.setStatus("detect serial parameters...");
    const QList<QLabel *> labels = form.findChildren<QLabel *>();
    // A lower bound, so a layout that loses captions fails.
    QVERIFY(labels.size() >= 17);
    // Every label except the picture must have a name, be at least its size hint, lie inside its
    // parent and overlap no visible sibling.
    for (QLabel *label : labels) {
        if (label == form.Picture1)
            continue;
        const QString name = label->objectName();
        QVERIFY2(!name.isEmpty(), qPrintable(label->text()));
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(name));
        QVERIFY2(label->height() >= label->sizeHint().height(), qPrintable(name));
        const QRect parentArea = label->parentWidget()->rect();
        QVERIFY2(parentArea.contains(label->geometry()), qPrintable(name));
        for (QWidget *other : label->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (other != label && other->isVisibleTo(&form))
                QVERIFY2(!label->geometry().intersects(other->geometry()),
                         qPrintable(name + " covers " + other->objectName()));
        }
    }
    // Captions in a column start where the column starts.
    QCOMPARE(form.Label_Gateway->x(), form.Label_ConverterIP->x());
    QCOMPARE(form.Label_SubMask->x(), form.Label_ConverterIP->x());
    // Field columns line up too: the converter IP field with RstTime, the MAC field with JiaoYan.
    QCOMPARE(form.mcuIP->x(), form.RstTime->x());
    QCOMPARE(form.mcuMAC->x(), form.JiaoYan->x());
}

void StartupTest::clearEmptiesTheLogOnly()
{
    DeviceDir devices;
    const std::unique_ptr<Form1> window = MakeMainWindow();
    Form1 &form = *window;
    form.Show();
    // The caption ends with a space.
    QCOMPARE(form.cmdClearText->text(), QString("Clear "));
    form.mcuIP->setText("10.0.0.9");

    QTest::mouseClick(form.cmdClearText, Qt::LeftButton);
    // Clear empties the log and puts the caret at 0.
    QCOMPARE(form.logText(), QString());
    QCOMPARE(form.txtRev->SelStart(), 0);
    // A second click on the empty log.
    QTest::mouseClick(form.cmdClearText, Qt::LeftButton);
    QCOMPARE(form.logText(), QString());
    // An empty log still shows one line, and that line is empty.
    QCOMPARE(form.txtRev->LineCount(), 1);
    QCOMPARE(form.txtRev->ShownLine(0), QString());
    // Clear leaves the fields and the status as they were.
    QCOMPARE(form.mcuIP->text(), QString("10.0.0.9"));
    QCOMPARE(form.status(), QString("disconnect"));
}

void StartupTest::everyControlHasTheWindowFont()
{
    // The group boxes' style sheet must not hand the application's font to their controls.
    DeviceDir devices;
    const std::unique_ptr<Form1> window = MakeMainWindow();
    Form1 &form = *window;
    form.Show();
    // Waits until the window is on screen, so fonts are compared as they are drawn.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QFont expected = form.font();
    // The log too: its rows are measured in the window's own font.
    for (const QWidget *widget : form.findChildren<QWidget *>()) {
        // Only controls shown in this window are compared; hidden ones and separate popup windows
        // are skipped.
        if (widget->isVisibleTo(&form) && widget->window() == &form)
            QVERIFY2(widget->font() == expected, qPrintable(widget->objectName()));
    }
    // txtRev is also checked on its own, whether or not the loop reached it.
    QCOMPARE(form.txtRev->font(), expected);
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
