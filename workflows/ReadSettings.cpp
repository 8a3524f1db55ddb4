#include "workflows/ReadSettings.h"

#include "app/Form1.h"
#include "protocol/Frames.h"
#include "protocol/Report.h"
#include "protocol/Spaces.h"
#include "workflows/ReportFields.h"
#include "workflows/Senders.h"
#include "workflows/TimedProgress.h"
#include "workflows/Timings.h"

#include <QTimer>

void cmdRead_Click(Form1 &form)
{
    form.DisableSettingButtons();
    form.DisableConnectControls();
    SendFrame(form, protocol::IpconfigFrame());
    form.Timer5->start();
}

void Timer5_Timer(Form1 &form)
{
    if (!StepTimedWait(form, form.Timer5, readTicks))
        return;
    form.reportBuffer = protocol::TrimSpaces(form.reportBuffer).toString() + QStringLiteral("\r\n");
    ApplyReportUpdates(form, protocol::ParseReport(form.reportBuffer));
    form.AppendLog(QStringLiteral("\r\nread settings done."));
    form.EnableSettingButtons();
    form.EnableConnectControls();
}
