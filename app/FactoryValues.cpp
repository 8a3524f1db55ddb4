/*
 * Fills the settings fields with protocol::factorySettings, turning each value into text with
 * TextOf. It also backs the Restore settings button, which asks for confirmation and logs the
 * restore.
 */
#include "app/FactoryValues.h"

#include "app/Form1.h"
#include "app/MessageBox.h"
#include "protocol/FactorySettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <string_view>

namespace {
// findText gives -1 when no entry matches, and index -1 leaves the list with no selection. An
// empty or mismatched list therefore shows nothing.
void SelectEntry(QComboBox *list, std::string_view text)
{
    list->setCurrentIndex(list->findText(protocol::TextOf(text)));
}
} // namespace

void LoadFactoryValues(Form1 &form)
{
    using protocol::TextOf;
    const protocol::FactorySettings &factory = protocol::factorySettings;
    form.mcuIP->setText(TextOf(factory.converterIp));
    form.GateIP->setText(TextOf(factory.gateway));
    form.mcuZWYM->setText(TextOf(factory.subnetMask));
    form.LocalPort->setText(TextOf(factory.localPort));
    SelectEntry(form.protocal, factory.protocol);
    form.mcuMAC->setText(TextOf(factory.mac));
    SelectEntry(form.UserBtl, factory.speed);
    SelectEntry(form.JiaoYan, factory.parity);
    form.RstTime->setText(TextOf(factory.resetMinutes));
    form.ServerIP->setText(TextOf(factory.serverIp));
    form.ServerPort->setText(TextOf(factory.serverPort));
    // clientMode is a bool and goes to the check box as it is, without TextOf.
    form.EnableServer->setChecked(factory.clientMode);
}

void cmdRestore_Click(Form1 &form)
{
    // The title is the product's own spelling.
    if (MessageBox::Show(QStringLiteral("Restore Setting?"), MessageBox::OkCancel, QStringLiteral("Resotre"))
        == MessageBox::Cancel)
        return;
    // Any answer but Cancel gets here.
    LoadFactoryValues(form);
    // The leading CR LF starts a new log line.
    form.AppendLog(QStringLiteral("\r\nSettings Restored. "));
}
