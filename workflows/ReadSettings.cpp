/*
 * Read sends the report request, then Timer5 ticks until its wait ends, and whatever reached
 * reportBuffer in the meantime fills the form. reportLengthAtRead records the buffer's length at
 * the request; the receive handler appends chunks and lowers that mark when it trims the buffer.
 */
#include "workflows/ReadSettings.h"

#include "app/Form1.h"
#include "app/SettingsForm.h"
#include "protocol/Frames.h"
#include "protocol/Report.h"
#include "protocol/Spaces.h"
#include "workflows/SendFrame.h"
#include "workflows/TimedProgress.h"
#include "workflows/Timings.h"

#include <QTimer>

void ReadSettings(Form1 &form)
{
    form.DisableForWorkflow();
    form.reportLengthAtRead = form.reportBuffer.size();
    SendFrame(form, protocol::IpconfigFrame());
    form.Timer5->start();
}

void FinishReadWait(Form1 &form)
{
    // Ticks before the end of the wait return here and leave everything as it is.
    if (!StepTimedWait(form, form.Timer5, readTicks))
        return;
    // Parsing the old buffer again would put earlier values over the operator's edits and
    // report a success that did not happen.
    if (form.reportBuffer.size() == form.reportLengthAtRead) {
        form.AppendLog(QStringLiteral("\r\nno answer to Read."));
        form.EnableSettingButtons();
        form.EnableConnectControls();
        form.ReturnFocus();
        return;
    }
    // The buffer is trimmed and given one closing line break before it is parsed.
    form.reportBuffer = protocol::TrimSpaces(form.reportBuffer).toString() + QStringLiteral("\r\n");
    ShowSettings(form, protocol::ParseReport(form.reportBuffer));
    form.settingsReadOnThisConnection = true;
    form.AppendLog(QStringLiteral("\r\nread settings done."));
    form.EnableSettingButtons();
    form.EnableConnectControls();
    form.ReturnFocus();
}
