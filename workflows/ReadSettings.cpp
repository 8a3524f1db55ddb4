#include "app/Form1.h"
#include "protocol/Frames.h"
#include "protocol/Report.h"
#include "workflows/Handlers.h"
#include "workflows/ReportFields.h"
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

namespace {
QString TrimSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}
} // namespace

void Timer5_Timer(Form1 &form)
{
    if (!StepTimedWait(form, form.Timer5, readTicks))
        return;
    form.reportBuffer = TrimSpaces(form.reportBuffer) + QStringLiteral("\r\n");
    ApplyReportUpdates(form, protocol::ParseReport(form.reportBuffer));
    form.AppendLog(QStringLiteral("\r\nread settings done."));
    form.EnableSettingButtons();
    form.EnableConnectControls();
}
