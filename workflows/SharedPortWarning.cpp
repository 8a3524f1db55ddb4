/*
 * Names any other processes holding the port's device open, by the selected port's name; an empty
 * warning leaves the log alone.
 */
#include "workflows/SharedPortWarning.h"

#include "app/Form1.h"
#include "serial/MSComm.h"
#include "serial/PortUsers.h"

#include <QComboBox>

void WarnIfPortShared(Form1 &form)
{
    const QString warning = SharedPortText(form.com->currentText(), OtherProcessesUsing(form.MSComm1->devicePath()));
    if (!warning.isEmpty())
        form.AppendLog(QStringLiteral("\r\n") + warning + QLatin1Char('.'));
}
