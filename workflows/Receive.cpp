#include "workflows/Receive.h"

#include "app/Form1.h"
#include "protocol/Replies.h"
#include "protocol/ReportTail.h"
#include "serial/MSComm.h"
#include "workflows/Timings.h"
#include "workflows/Waits.h"

void MSComm1_OnComm(Form1 &form)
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
            form.AppendLog(chunk);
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
