/*
 * Copies each parsed report field into its control on the settings panel: text fields take the
 * value, the three lists select a matching entry, and the client-mode box takes the update's
 * checked flag. Updates apply in list order, so a field reported twice ends with its last value.
 */
#include "workflows/ReportFields.h"

#include "app/Form1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {
void SelectEntry(QComboBox *list, const QString &text)
{
    // Matching is exact and case-sensitive. findText returns -1 when no entry matches, and the
    // selection then stays as it was: a reported " 9600" with a leading space selects nothing.
    const int index = list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        list->setCurrentIndex(index);
}
} // namespace

void ApplyReportUpdates(Form1 &form, const QList<protocol::FieldUpdate> &updates)
{
    using protocol::ReportField;
    for (const protocol::FieldUpdate &u : updates) {
        switch (u.field) {
        case ReportField::ConverterIp: form.mcuIP->setText(u.value); break;
        case ReportField::Gateway: form.GateIP->setText(u.value); break;
        case ReportField::SubnetMask: form.mcuZWYM->setText(u.value); break;
        case ReportField::Mac: form.mcuMAC->setText(u.value); break;
        case ReportField::Protocol: SelectEntry(form.protocal, u.value); break;
        case ReportField::BaudRate: SelectEntry(form.UserBtl, u.value); break;
        case ReportField::Parity: SelectEntry(form.JiaoYan, u.value); break;
        case ReportField::LocalPort: form.LocalPort->setText(u.value); break;
        case ReportField::ServerIp: form.ServerIP->setText(u.value); break;
        case ReportField::ServerPort: form.ServerPort->setText(u.value); break;
        case ReportField::ClientMode: form.EnableServer->setChecked(u.checked); break;
        case ReportField::ResetTime: form.RstTime->setText(u.value); break;
        // What the converter tells about itself has no control on the form.
        case ReportField::DeviceId:
        case ReportField::Debug:
        case ReportField::ServerIp2: break;
        }
    }
}
