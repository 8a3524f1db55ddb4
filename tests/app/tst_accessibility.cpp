/*
 * Tests the main window as a screen reader and a keyboard user meet it. initTestCase switches the
 * platform's accessibility on, so Qt sends events, and installs RecordEvent. RecordEvent adds
 * every event, and the text of each value change, to two static lists that the tests read. init
 * links two pseudo-terminals as COM1 and COM5 in a fresh device directory, then shows and
 * activates a new form and empties both lists, so each test sees only its own events. cleanup
 * takes everything down in the reverse order. The role-and-name table and TableNames must name the
 * same controls.
 */
#include "DeviceDir.h"
#include "PtyPair.h"

#include "app/Form1.h"
#include "app/LogPane.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

// What a screen reader and a keyboard user meet: names and roles, the status announcements,
// the tab order, buttons on Space, lists on Alt+Down, and the port list's tooltip.
class AccessibilityTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyVisibleControlHasRoleAndName_data();
    void everyVisibleControlHasRoleAndName();
    void everyVisibleControlIsInTheTable();
    void statusChangesAreAnnounced();
    void tabFollowsTheReadingOrder();
    void buttonsWorkWithSpace_data();
    void buttonsWorkWithSpace();
    void listsOpenWithAltDown_data();
    void listsOpenWithAltDown();
    void closedPortListShowsTheSelectedPort();

private:
    // Reset in cleanup after the form and both ports, because the ports are linked into this
    // directory.
    std::unique_ptr<DeviceDir> devices_;
    std::unique_ptr<PtyPair> port1_;
    std::unique_ptr<PtyPair> port5_;
    std::unique_ptr<Form1> form_;
};

namespace {

// Every accessibility event the window sends while a test runs.
QList<QPair<QAccessible::Event, QObject *>> &Events()
{
    // A function-local static that lives for the whole run; init empties it before each test.
    static QList<QPair<QAccessible::Event, QObject *>> events;
    return events;
}
QStringList &ValueChanges()
{
    static QStringList values;
    return values;
}

void RecordEvent(QAccessibleEvent *event)
{
    // Keeps the QObject pointer rather than the interface, so tests can compare the sender by
    // identity with a form member.
    Events().append({event->type(), event->object()});
    // The cast relies on Qt sending ValueChanged as a QAccessibleValueChangeEvent; keeping the
    // text lets a test check the order of the announced values.
    if (event->type() == QAccessible::ValueChanged)
        ValueChanges().append(static_cast<QAccessibleValueChangeEvent *>(event)->value().toString());
}

QAccessibleInterface *Interface(const Form1 &form, const QString &name)
{
    // findChild searches the whole tree and returns the first widget with that object name; a
    // missing name gives nullptr, which callers must check.
    QObject *object = form.findChild<QWidget *>(name);
    return object ? QAccessible::queryAccessibleInterface(object) : nullptr;
}

// The name a screen reader speaks. Qt on Linux names a list by its current entry (the value)
// and gives the list's caption as its labelled-by relation, which screen readers read as the
// name; every other control carries its name itself.
QString SpokenName(QAccessibleInterface *control)
{
    if (control->role() != QAccessible::ComboBox)
        return control->text(QAccessible::Name);
    // Takes the first labelled-by relation that is a QLabel. A list with no caption label gets an
    // empty name and so fails any non-empty expected name.
    for (const auto &[label, relation] : control->relations(QAccessible::Label)) {
        if (qobject_cast<QLabel *>(label->object()))
            return label->text(QAccessible::Name);
    }
    return QString();
}

// The visible controls that a person reads or operates (captions are labels of others).
const QStringList &TableNames()
{
    // A control added to the window must go into both this list and the role-and-name table, or
    // one of the two table tests fails.
    static const QStringList names = {"Picture1", "Frame3", "lblStatus", "com", "cmdOpenPort", "Frame2", "mcuIP",
        "GateIP", "mcuZWYM", "LocalPort", "RstTime", "mcuMAC", "cmdMacAddress", "protocal", "UserBtl", "JiaoYan",
        "Frame_ClientSetting", "ServerIP", "ServerPort", "EnableServer", "ProgressBar1", "Controls", "cmdRestore",
        "cmdRead", "cmdSetAll", "Frame1", "txtRev", "cmdClearText"};
    return names;
}

} // namespace

void AccessibilityTest::initTestCase()
{
    // As when a screen reader listens: Qt sends accessibility events only then.
    QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    // Null when the platform integration offers no accessibility backend, which ends the whole
    // test case here.
    QVERIFY(platform);
    platform->setActive(true);
    QVERIFY(QAccessible::isActive());
    // Installed once for the whole run; init clears what it records.
    QAccessible::installUpdateHandler(RecordEvent);
}

void AccessibilityTest::init()
{
    devices_ = std::make_unique<DeviceDir>();
    port1_ = std::make_unique<PtyPair>();
    port5_ = std::make_unique<PtyPair>();
    // Links are made before the form is built, so its port list can offer COM1 and COM5
    // (closedPortListShowsTheSelectedPort expects them at indexes 0 and 1).
    QVERIFY(port1_->linkAs(devices_->comPath(1)));
    QVERIFY(port5_->linkAs(devices_->comPath(5)));
    form_ = std::make_unique<Form1>();
    form_->Show();
    QApplication::setActiveWindow(form_.get());
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    // Clearing after the form is shown and activated drops the events from building and showing
    // it.
    Events().clear();
    ValueChanges().clear();
}

void AccessibilityTest::cleanup()
{
    form_.reset();
    port5_.reset();
    port1_.reset();
    devices_.reset();
}

void AccessibilityTest::everyVisibleControlHasRoleAndName_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    // The object name serves both as the row's tag and as its first column.
    const auto row = [](const char *object, QAccessible::Role role, const char *name) {
        QTest::newRow(object) << QString(object) << role << QString(name);
    };
    row("Picture1", QAccessible::Graphic, "Velto VX-3915 serial-to-Ethernet converter set-up utility");
    row("Frame3", QAccessible::Grouping, "Connection");
    row("lblStatus", QAccessible::StaticText, "Connection status");
    // A list's name comes from its caption label through SpokenName, not from the list itself.
    row("com", QAccessible::ComboBox, "Serial");
    row("cmdOpenPort", QAccessible::Button, "Connect");
    row("Frame2", QAccessible::Grouping, "Settings");
    row("mcuIP", QAccessible::EditableText, "Converter IP");
    row("GateIP", QAccessible::EditableText, "Gateway");
    row("mcuZWYM", QAccessible::EditableText, "Subnet mask");
    row("LocalPort", QAccessible::EditableText, "Local port");
    row("RstTime", QAccessible::EditableText, "Reset Time");
    row("mcuMAC", QAccessible::EditableText, "Converter MAC");
    row("cmdMacAddress", QAccessible::Button, "Generate MAC");
    row("protocal", QAccessible::ComboBox, "Protocol type");
    row("UserBtl", QAccessible::ComboBox, "Baud rate");
    row("JiaoYan", QAccessible::ComboBox, "Serial parity");
    row("Frame_ClientSetting", QAccessible::Grouping, "Client settings");
    row("ServerIP", QAccessible::EditableText, "Server IP");
    row("ServerPort", QAccessible::EditableText, "Server port");
    row("EnableServer", QAccessible::CheckBox, "Converted to the client");
    row("ProgressBar1", QAccessible::ProgressBar, "Progress");
    row("Controls", QAccessible::Grouping, "Controls");
    row("cmdRestore", QAccessible::Button, "Restore settings");
    row("cmdRead", QAccessible::Button, "Read");
    row("cmdSetAll", QAccessible::Button, "Send");
    row("Frame1", QAccessible::Grouping, "Log");
    row("txtRev", QAccessible::EditableText, "Log");
    row("cmdClearText", QAccessible::Button, "Clear");
}

void AccessibilityTest::everyVisibleControlHasRoleAndName()
{
    QFETCH(QString, objectName);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QAccessibleInterface *control = Interface(*form_, objectName);
    QVERIFY(control && control->isValid());
    QCOMPARE(control->role(), role);
    QCOMPARE(SpokenName(control), name);
    QVERIFY(!control->state().invisible);
    // A field with a caption is also labelled by it, as screen readers look for.
    for (const auto &[label, relation] : control->relations(QAccessible::Label)) {
        if (qobject_cast<QLabel *>(label->object()))
            QCOMPARE(label->text(QAccessible::Name), name);
    }
}

void AccessibilityTest::everyVisibleControlIsInTheTable()
{
    // A control added to the window later must be named too: every visible widget that is
    // not a caption label or the settings' bare container is in the table above.
    const QList<QWidget *> widgets = form_->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // Hidden widgets are skipped, and so are widgets in a separate top-level window, whose
        // window() is not the form.
        if (!widget->isVisibleTo(form_.get()) || widget->window() != form_.get())
            continue;
        // "Setup" is the bare container, and "qt_" names belong to Qt's own internal children.
        if (widget->objectName() == "Setup" || widget->objectName().startsWith("qt_"))
            continue;
        const auto *label = qobject_cast<QLabel *>(widget);
        // All other labels are captions, named through the controls they label. Only the status
        // line and the picture are read on their own.
        if (label && widget->objectName() != "lblStatus" && widget->objectName() != "Picture1")
            continue;
        // A widget is checked only when its parent is the form, "Setup" or a control in the table
        // (such as a frame holding fields). Anything nested deeper is skipped.
        if (widget->parentWidget() && widget->parentWidget() != form_.get()
            && !TableNames().contains(widget->parentWidget()->objectName())
            && widget->parentWidget()->objectName() != "Setup")
            continue; // the inner parts of a control (a list's view, a scroll bar)
        // On failure the message is the object name of the control that is missing from the table.
        QVERIFY2(TableNames().contains(widget->objectName()), qPrintable(widget->objectName()));
    }
}

void AccessibilityTest::statusChangesAreAnnounced()
{
    QAccessibleInterface *status = Interface(*form_, "lblStatus");
    QVERIFY(status);
    // The status starts as "disconnect" before any setStatus call.
    QCOMPARE(status->text(QAccessible::Value), QString("disconnect"));

    form_->setStatus("connecting the converter...");
    form_->setStatus("connected");

    QCOMPARE(status->text(QAccessible::Name), QString("Connection status"));
    QCOMPARE(status->text(QAccessible::Value), QString("connected"));
    // Exactly two values, in call order. Any extra value change recorded since init would make
    // this fail.
    QCOMPARE(ValueChanges(), QStringList({"connecting the converter...", "connected"}));
    int statusEvents = 0;
    for (const auto &[type, object] : Events())
        statusEvents += (type == QAccessible::ValueChanged && object == form_->lblStatus) ? 1 : 0;
    QCOMPARE(statusEvents, 2);
}

void AccessibilityTest::tabFollowsTheReadingOrder()
{
    // Everything enabled, as while connected, so that no control is skipped.
    form_->EnableConnectControls();
    form_->EnableSettingButtons();
    const QStringList expected = {"com", "cmdOpenPort", "mcuIP", "GateIP", "mcuZWYM", "LocalPort", "RstTime", "mcuMAC",
        "cmdMacAddress", "protocal", "UserBtl", "JiaoYan", "ServerIP", "ServerPort", "EnableServer", "cmdRestore",
        "cmdRead", "cmdSetAll", "txtRev", "cmdClearText", "com"};
    form_->com->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), form_->com);
    QStringList visited = {QApplication::focusWidget()->objectName()};
    for (qsizetype i = 1; i < expected.size(); ++i) {
        // Each press goes to whichever widget holds the focus at that moment.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, expected);

    // Shift+Tab walks the same chain back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("cmdClearText"));
}

void AccessibilityTest::buttonsWorkWithSpace_data()
{
    QTest::addColumn<QString>("objectName");
    for (const char *name : {"cmdOpenPort", "cmdMacAddress", "cmdRestore", "cmdRead", "cmdSetAll", "cmdClearText"})
        QTest::newRow(name) << QString(name);
}

void AccessibilityTest::buttonsWorkWithSpace()
{
    QFETCH(QString, objectName);
    form_->EnableSettingButtons();
    auto *button = form_->findChild<QPushButton *>(objectName);
    QVERIFY(button);
    // Only the key is under test here: the workflows behind the buttons have their own tests.
    QObject::disconnect(button, &QPushButton::clicked, form_.get(), nullptr);
    QSignalSpy clicks(button, &QPushButton::clicked);
    button->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), button);
    // keyClick sends both press and release; a QPushButton emits clicked on the release.
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(clicks.count(), 1);
}

void AccessibilityTest::listsOpenWithAltDown_data()
{
    QTest::addColumn<QString>("objectName");
    for (const char *name : {"com", "protocal", "UserBtl", "JiaoYan"})
        QTest::newRow(name) << QString(name);
}

void AccessibilityTest::listsOpenWithAltDown()
{
    QFETCH(QString, objectName);
    auto *list = form_->findChild<QComboBox *>(objectName);
    // Requires at least one item, so the popup has something to show.
    QVERIFY(list && list->count() > 0);
    list->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    // Polls until the popup view is visible, since it may not open within the key event itself.
    QTRY_VERIFY(list->view()->isVisible());
    // Closes the popup before cleanup destroys the form.
    list->hidePopup();
}

void AccessibilityTest::closedPortListShowsTheSelectedPort()
{
    QComboBox *com = form_->com;
    QCOMPARE(com->currentText(), QString("COM1"));
    // The closed list's tooltip must be the selected item's ToolTipRole data, which holds that
    // port's device path.
    QCOMPARE(com->toolTip(), com->itemData(0, Qt::ToolTipRole).toString());
    QVERIFY(com->toolTip().contains(devices_->comPath(1)));

    // Index 1 is COM5. Changing the selection must carry its tooltip over to the list.
    com->setCurrentIndex(1);
    QCOMPARE(com->toolTip(), com->itemData(1, Qt::ToolTipRole).toString());
    QVERIFY(com->toolTip().contains(devices_->comPath(5)));
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
