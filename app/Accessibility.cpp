#include "app/Accessibility.h"

#include "app/Form1.h"
#include "app/LogPane.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

const char StatusLabelName[] = "lblStatus";

// The status label reads as "Connection status", its text as the value: a screen reader then
// says what the status is about, and announces the value when it changes.
class StatusLabelAccessible : public QAccessibleWidget
{
public:
    explicit StatusLabelAccessible(QLabel *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    { }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return QStringLiteral("Connection status");
        if (kind == QAccessible::Value)
            return static_cast<const QLabel *>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface *StatusLabelFactory(const QString &className, QObject *object)
{
    if (className != QLatin1String("QLabel") || object->objectName() != QLatin1String(StatusLabelName))
        return nullptr;
    auto *label = qobject_cast<QLabel *>(object);
    if (!label || !qobject_cast<Form1 *>(label->window()))
        return nullptr;
    return new StatusLabelAccessible(label);
}

void NameByCaption(QLabel *caption, QWidget *field)
{
    caption->setBuddy(field);
}

} // namespace

void NameControlsForScreenReaders(Form1 &form)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(StatusLabelFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // An interface made before the factory was there (a label announces its first text while
    // it is built, when a screen reader listens) is dropped, so that the factory's is used.
    QAccessibleInterface *status = QAccessible::queryAccessibleInterface(form.lblStatus);
    if (status && !dynamic_cast<StatusLabelAccessible *>(status))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(status));

    NameByCaption(form.Label7, form.com);
    NameByCaption(form.Label_ConverterIP, form.mcuIP);
    NameByCaption(form.Label_Gateway, form.GateIP);
    NameByCaption(form.Label_SubMask, form.mcuZWYM);
    NameByCaption(form.Label_LocalPort, form.LocalPort);
    NameByCaption(form.Label_RstTime[2], form.RstTime);
    NameByCaption(form.Label_ConverterMAC, form.mcuMAC);
    NameByCaption(form.Label_ProtocalType, form.protocal);
    NameByCaption(form.Label_BaudRate, form.UserBtl);
    NameByCaption(form.Label_SerialParity, form.JiaoYan);
    NameByCaption(form.Label_RstTime[1], form.ServerIP);
    NameByCaption(form.Label_RstTime[0], form.ServerPort);
    // The units read with their field.
    form.RstTime->setAccessibleDescription(QStringLiteral("minutes"));
    form.UserBtl->setAccessibleDescription(QStringLiteral("bits per second"));

    form.txtRev->setAccessibleName(QStringLiteral("Log"));
    form.ProgressBar1->setAccessibleName(QStringLiteral("Progress"));
    // The caption ends in a space.
    form.cmdClearText->setAccessibleName(QStringLiteral("Clear"));
    form.Picture1->setAccessibleName(QStringLiteral("Velto VX-3915 serial-to-Ethernet converter set-up utility"));
}

void AnnounceStatus(Form1 &form)
{
    QAccessibleValueChangeEvent event(form.lblStatus, form.lblStatus->text());
    QAccessible::updateAccessibility(&event);
}
