#include "workflows/LinkEvents.h"

#include "app/Form1.h"
#include "workflows/LinkState.h"
#include "workflows/OpenFailureReport.h"

#include <QTimer>

void MSComm1_OpenFailed(Form1 &form, const QString &reason)
{
    ReportOpenFailure(form, reason);
}

// The device went away (adapter pulled): the control has closed the port already. Whatever
// timed activity was running ends, and the window returns to a state from which Connect
// works again once the device is back.
void MSComm1_PortLost(Form1 &form, const QString &reason)
{
    form.AppendLog(QStringLiteral("\r\n") + reason);
    const bool timedActivity = form.Timer4->isActive() || form.Timer5->isActive();
    form.Timer4->stop();
    form.Timer5->stop();
    if (form.connected)
        ShowDisconnected(form, QStringLiteral("disconnected"));
    if (timedActivity) {
        form.ResetProgress();
        form.EnableConnectControls();
    }
}
