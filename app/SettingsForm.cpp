/*
 * Maps each writable report field to its control on the form and moves values both ways. ControlOf
 * picks the widget, ValueOf reads it as text or a tick by widget type, and Show writes a value
 * back the same way. SettingsOfForm gathers the writable settings into one report, while
 * ShowSettings and LoadFactoryValues fill the controls. Read-only fields map to null, so both
 * paths pass over them.
 */
#include "app/SettingsForm.h"

#include "app/Form1.h"
#include "protocol/SettingsTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

using protocol::ReportField;

// The control that shows a setting; null for the read-only fields.
QWidget *ControlOf(const Form1 &form, ReportField field)
{
    switch (field) {
    case ReportField::ConverterIp:
        return form.mcuIP;
    case ReportField::Gateway:
        return form.GateIP;
    case ReportField::SubnetMask:
        return form.mcuZWYM;
    case ReportField::LocalPort:
        return form.LocalPort;
    case ReportField::Protocol:
        return form.protocal;
    case ReportField::Mac:
        return form.mcuMAC;
    case ReportField::BaudRate:
        return form.UserBtl;
    case ReportField::Parity:
        return form.JiaoYan;
    case ReportField::ResetTime:
        return form.RstTime;
    case ReportField::ServerIp:
        return form.ServerIP;
    case ReportField::ServerPort:
        return form.ServerPort;
    case ReportField::ClientMode:
        return form.EnableServer;
    case ReportField::DeviceId:
    case ReportField::Debug:
    case ReportField::ServerIp2:
        break;
    }
    // DeviceId, Debug and ServerIp2 break out of the switch to here and get null.
    return nullptr;
}

protocol::FieldUpdate ValueOf(ReportField field, const QWidget *control)
{
    // qobject_cast on a null control yields null. A read-only field therefore fails all three
    // casts and ends as empty text with no tick.
    if (const auto *text = qobject_cast<const QLineEdit *>(control))
        return {field, text->text()};
    if (const auto *list = qobject_cast<const QComboBox *>(control))
        return {field, list->currentText()};
    const auto *tick = qobject_cast<const QCheckBox *>(control);
    // For a checkbox the text stays empty and only the tick counts.
    return {field, QString(), tick != nullptr && tick->isChecked()};
}

void Show(QWidget *control, const protocol::FieldUpdate &value)
{
    if (auto *text = qobject_cast<QLineEdit *>(control)) {
        text->setText(value.value);
    } else if (auto *list = qobject_cast<QComboBox *>(control)) {
        // Only an exact, case-sensitive match is chosen: "None" will not select "none", and an
        // unknown entry leaves the current selection.
        const int index = list->findText(value.value, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            list->setCurrentIndex(index);
    } else if (auto *tick = qobject_cast<QCheckBox *>(control)) {
        tick->setChecked(value.checked);
    }
}

} // namespace

protocol::ConverterReport SettingsOfForm(const Form1 &form)
{
    protocol::ConverterReport settings;
    // Only the table's writable settings are read from the form; any other field keeps the value a
    // fresh ConverterReport gives it.
    for (const protocol::Setting &setting : protocol::WritableSettings())
        settings.apply(SettingOfForm(form, setting.field));
    return settings;
}

protocol::FieldUpdate SettingOfForm(const Form1 &form, protocol::ReportField field)
{
    return ValueOf(field, ControlOf(form, field));
}

// The controls change, not the Form1 object that holds pointers to them; const would hide that.
// cppcheck-suppress constParameter
void ShowSettings(Form1 &form, const QList<protocol::FieldUpdate> &values)
{
    // A read-only field's null control makes Show do nothing, so such values in the list are
    // passed over silently.
    for (const protocol::FieldUpdate &value : values)
        Show(ControlOf(form, value.field), value);
}

void LoadFactoryValues(Form1 &form)
{
    ShowSettings(form, protocol::FactoryValues());
}

QString CaptionOf(const Form1 &form, protocol::ReportField field)
{
    const QWidget *control = ControlOf(form, field);
    // A checkbox carries its own caption, so no label is searched.
    if (const auto *tick = qobject_cast<const QCheckBox *>(control))
        return tick->text();
    // Each field's caption is the label that names it for screen readers.
    for (const QLabel *label : form.findChildren<QLabel *>()) {
        // The null test keeps a label without a buddy from matching a read-only field's null
        // control. The first label found wins.
        if (control != nullptr && label->buddy() == control)
            return label->text();
    }
    // No label names this control as its buddy, so the caption is empty.
    return QString();
}
