/*
 * Sets the connect button and status for a link that is up or gone; only the gone case also clears
 * the flag and disables the setting buttons.
 */
#include "workflows/LinkDisplay.h"

#include "app/Form1.h"

#include <QPushButton>

void ShowConnected(Form1 &form)
{
    form.cmdOpenPort->setText(QStringLiteral("Disconnect"));
    form.setStatus(QStringLiteral("connected"));
}

void ShowDisconnected(Form1 &form, const QString &status, const QString &logLine)
{
    form.DisableSettingButtons();
    form.connected = false;
    form.cmdOpenPort->setText(QStringLiteral("Connect"));
    form.setStatus(status);
    // An empty log line appends nothing.
    if (!logLine.isEmpty())
        form.AppendLog(logLine);
}
