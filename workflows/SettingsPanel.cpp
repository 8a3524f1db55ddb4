/*
 * Restore asks first and loads the factory values into the form, and logs that it did, only when
 * the answer is not Cancel. The MAC button fills mcuMAC with text generated from the current local
 * time.
 */
#include "workflows/SettingsPanel.h"

#include "app/Clock.h"
#include "app/Form1.h"
#include "app/MessageBox.h"
#include "app/SettingsForm.h"
#include "protocol/GeneratedMac.h"

#include <QLineEdit>

void RestoreFactorySettings(Form1 &form)
{
    // The title is the product's own spelling.
    if (MessageBox::Show(QStringLiteral("Restore Setting?"), MessageBox::OkCancel, QStringLiteral("Resotre"))
        == MessageBox::Cancel)
        return;
    LoadFactoryValues(form);
    form.AppendLog(QStringLiteral("\r\nSettings Restored. "));
}

void ShowGeneratedMac(Form1 &form)
{
    form.mcuMAC->setText(protocol::GeneratedMacText(CurrentLocalTime()));
}
