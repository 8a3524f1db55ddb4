/*
 * Drives the settings panel of the window built by MakeMainWindow through its buttons and checks
 * its fields and log. A DeviceDir, and where a dialog is expected a MessageBoxDouble that answers
 * with a set button, are created before the window. The Restore test compares all twelve fields,
 * as joined by Fields, against the Factory text. The MAC tests pin the clock with
 * setClockForTesting, and cleanup clears it after every test function.
 */
#include "DeviceDir.h"
#include "MessageBoxDouble.h"

#include "app/Clock.h"
#include "app/Form1.h"
#include "app/LogPane.h"
#include "protocol/GeneratedMac.h"
#include "workflows/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class SettingsPanelTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test function and data row: the empty function replaces the fixed time set
    // in generateMacReplacesTheField, so it does not carry into the next test.
    void cleanup() { setClockForTesting({}); }
    void restore_data();
    void restore();
    void macText_data();
    void macText();
    void generateMacReplacesTheField();
};

namespace {

// Every settings field, in the factory order, as one text.
QString Fields(const Form1 &form)
{
    // The order matches Factory below, so a change shows in a single '|'-separated slot. The
    // checkbox is spelled out so that it compares as text too.
    return QStringList{form.mcuIP->text(),       form.GateIP->text(),    form.mcuZWYM->text(),
                       form.LocalPort->text(),   form.protocal->currentText(), form.mcuMAC->text(),
                       form.UserBtl->currentText(), form.JiaoYan->currentText(), form.RstTime->text(),
                       form.ServerIP->text(),    form.ServerPort->text(),
                       form.EnableServer->isChecked() ? "checked" : "unchecked"}
        .join('|');
}

// What Fields gives after a restore: twelve slots in the same order as Fields, with 9600 and None
// for UserBtl and JiaoYan.
const QString Factory = "192.168.1.3|192.168.1.0|255.255.255.0|8080|TCP|12-11-02-23-28-08|9600|None|4320|"
                        "192.168.1.8|8080|unchecked";

// Moves every field away from its factory value, so a restore that skipped any one of them shows
// in Fields. protocal index 0 is UDP, UserBtl index 8 is 115200 and JiaoYan index 2 is Odd, where
// the factory values are TCP, 9600 and None.
void ChangeEveryField(Form1 &form)
{
    form.mcuIP->setText("10.1.2.3");
    form.GateIP->setText("10.1.2.254");
    form.mcuZWYM->setText("255.255.0.0");
    form.LocalPort->setText("502");
    form.protocal->setCurrentIndex(0);
    form.mcuMAC->setText("AA-BB-CC-DD-EE-FF");
    form.UserBtl->setCurrentIndex(8);
    form.JiaoYan->setCurrentIndex(2);
    form.RstTime->setText("60");
    form.ServerIP->setText("10.9.9.9");
    form.ServerPort->setText("9000");
    form.EnableServer->setChecked(true);
}

} // namespace

// The row on factory values checks that Restore still asks and still logs when nothing has
// changed.
void SettingsPanelTest::restore_data()
{
    QTest::addColumn<bool>("changeFirst");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("restored");
    QTest::newRow("OK after changes") << true << int(MessageBox::Ok) << true;
    QTest::newRow("OK on factory values") << false << int(MessageBox::Ok) << true;
    QTest::newRow("Cancel") << true << int(MessageBox::Cancel) << false;
}

void SettingsPanelTest::restore()
{
    QFETCH(bool, changeFirst);
    QFETCH(int, answer);
    QFETCH(bool, restored);
    DeviceDir devices;
    // Each message box the window shows is recorded and answered with answer instead of waiting
    // for a user.
    MessageBoxDouble boxes(answer);
    const std::unique_ptr<Form1> window = MakeMainWindow();
    Form1 &form = *window;
    form.Show();
    // Restore starts disabled, so without this line the click below would do nothing.
    form.EnableSettingButtons();
    if (changeFirst)
        ChangeEveryField(form);
    // Bps and Parity belong to the host link, not to the converter's settings: set here to 115200
    // and Odd, they must survive the restore whichever answer is given.
    form.Bps->setCurrentIndex(8);
    form.Parity->setCurrentIndex(2);
    const QString fieldsBefore = Fields(form);
    const QString logBefore = form.logText();

    QTest::mouseClick(form.cmdRestore, Qt::LeftButton);

    // Exactly one dialog, with its text, buttons and title compared literally.
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown()[0].text, QString("Restore Setting?"));
    QCOMPARE(boxes.shown()[0].buttons, MessageBox::OkCancel);
    QCOMPARE(boxes.shown()[0].title, QString("Resotre"));
    if (restored) {
        QCOMPARE(Fields(form), Factory);
        QCOMPARE(form.logText(), logBefore + "\r\nSettings Restored. ");
    } else {
        QCOMPARE(Fields(form), fieldsBefore);
        QCOMPARE(form.logText(), logBefore);
    }
    // In both cases the log's caret ends at the end of the text.
    QCOMPARE(form.txtRev->SelStart(), form.logText().size());
    QCOMPARE(form.Bps->currentIndex(), 8);
    QCOMPARE(form.Parity->currentIndex(), 2);
    QCOMPARE(form.status(), QString("disconnect"));
}

void SettingsPanelTest::macText_data()
{
    // Each expected text is the two-digit year, month, day, hour, minute and second joined by
    // dashes: 5 March 2024 at 14:07:09 gives 24-03-05-14-07-09.
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("mac");
    QTest::newRow("afternoon, single digits") << QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)) << "24-03-05-14-07-09";
    // An odd year would make a multicast address: its last digit goes down by one.
    QTest::newRow("year end, 24-hour clock, odd year") << QDateTime(QDate(2025, 12, 31), QTime(21, 5, 0))
                                                       << "24-12-31-21-05-00";
    // 2099 gives 99, which is odd, so the first pair becomes 98.
    QTest::newRow("odd year 2099") << QDateTime(QDate(2099, 7, 1), QTime(9, 0, 59)) << "98-07-01-09-00-59";
    // 2100 gives 00, which is even, so it is kept; hour 0 is written 00.
    QTest::newRow("midnight, new century") << QDateTime(QDate(2100, 1, 1), QTime(0, 0, 0)) << "00-01-01-00-00-00";
}

void SettingsPanelTest::macText()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, mac);
    QCOMPARE(protocol::GeneratedMacText(time), mac);
}

void SettingsPanelTest::generateMacReplacesTheField()
{
    DeviceDir devices;
    const std::unique_ptr<Form1> window = MakeMainWindow();
    Form1 &form = *window;
    form.Show();
    // Fixes the time, so the generated MAC is known: 24-03-05-14-07-09, as in the first macText
    // row.
    setClockForTesting([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
    form.mcuMAC->setText("AA-BB-CC-DD-EE-FF");
    const QString logBefore = form.logText();

    // Disabled at start: a click does nothing.
    QTest::mouseClick(form.cmdMacAddress, Qt::LeftButton);
    QCOMPARE(form.mcuMAC->text(), QString("AA-BB-CC-DD-EE-FF"));

    form.EnableSettingButtons();
    QTest::mouseClick(form.cmdMacAddress, Qt::LeftButton);
    QCOMPARE(form.mcuMAC->text(), QString("24-03-05-14-07-09"));
    // Generating the MAC writes no log line.
    QCOMPARE(form.logText(), logBefore);
}

QTEST_MAIN(SettingsPanelTest)
#include "tst_settingspanel.moc"
