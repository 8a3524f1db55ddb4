#include "workflows/PortEvents.h"

#include "app/Form1.h"
#include "app/LogPane.h"
#include "protocol/Replies.h"
#include "protocol/ReportTail.h"
#include "serial/MSComm.h"
#include "workflows/LinkDisplay.h"
#include "workflows/Timings.h"
#include "workflows/Waits.h"

#include <QTimer>

namespace {

bool StartsWithLineBreak(const QString &text)
{
    return text.startsWith(QLatin1Char('\r')) || text.startsWith(QLatin1Char('\n'));
}

// Appends a reply of the converter as received, on a line of its own.
void AppendReplyToLog(Form1 &form, const QString &reply)
{
    // Appended where a line of ours ends, "Try: COM1 115200 Odd" + "connect ok" would read as
    // if that attempt had answered.
    const bool atLineStart = form.txtRev->TextLength() == 0 || form.txtRev->EndsWithLineBreak();
    if (!atLineStart && !StartsWithLineBreak(reply))
        form.AppendLog(QStringLiteral("\r\n"));
    form.AppendLog(reply);
}

} // namespace

void ReceiveReply(Form1 &form)
{
    // Nothing that goes wrong while receiving may reach the operator or stop the program.
    try {
        if (form.MSComm1->CommEvent() != MSComm::comEvReceive)
            return;
        if (form.MSComm1->InBufferCount() == 0)
            return;
        SleepEventThread(gatherReplyMs);
        const QString chunk = protocol::DecodeReply(form.MSComm1->Input());
        switch (protocol::ClassifyReply(chunk)) {
        case protocol::ReplyKind::ConnectOk:
            form.connected = true;
            AppendReplyToLog(form, chunk);
            form.EnableSettingButtons();
            return;
        case protocol::ReplyKind::Kept: {
            form.reportBuffer += chunk;
            // A Read that sees the buffer no longer than at its start must still see the answer.
            const qsizetype cut = protocol::KeepReportTail(form.reportBuffer);
            form.reportLengthAtRead = qMax<qsizetype>(0, form.reportLengthAtRead - cut);
            return;
        }
        case protocol::ReplyKind::Dropped:
            return;
        }
    } catch (...) {
    }
}

// The device went away (adapter pulled): the control has closed the port already. Whatever
// timed activity was running ends, and the window returns to a state from which Connect
// works again once the device is back.
void EndOnLostPort(Form1 &form, const QString &reason)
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

void BeginOpenFailureReporting(Form1 &form)
{
    form.openFailureReported = false;
}

void ReportOpenFailure(Form1 &form, const QString &reason)
{
    if (form.openFailureReported)
        return;
    form.openFailureReported = true;
    form.AppendLog(QStringLiteral("\r\n") + reason);
}
