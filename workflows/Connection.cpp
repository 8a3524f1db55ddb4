#include "workflows/Connection.h"

#include "app/Form1.h"
#include "app/HostLinkLists.h"
#include "protocol/Frames.h"
#include "serial/HostLink.h"
#include "serial/MSComm.h"
#include "serial/PortUsers.h"
#include "workflows/DetectionProgress.h"
#include "workflows/LinkDisplay.h"
#include "workflows/PortEvents.h"
#include "workflows/SendFrame.h"
#include "workflows/Timings.h"
#include "workflows/Waits.h"

#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// After Connect opened the port: another program that has it open too (ModemManager probing
// a new adapter, a terminal program) would mix its reads and writes with ours. The window goes
// on, with a line in the log that names it.
void WarnIfPortShared(Form1 &form)
{
    const QString warning = SharedPortText(form.com->currentText(), OtherProcessesUsing(form.MSComm1->devicePath()));
    if (!warning.isEmpty())
        form.AppendLog(QStringLiteral("\r\n") + warning + QLatin1Char('.'));
}

} // namespace

void OpenHostPort(Form1 &form, int portIndex, int speedIndex, int parityIndex)
{
    OpenHostLink(*form.MSComm1, PortNumberOfEntry(form.com->itemText(portIndex)),
                 HostSettingsAt(form, speedIndex, parityIndex));
}

void OpenSelectedPort(Form1 &form)
{
    OpenHostPort(form, form.com->currentIndex(), form.Bps->currentIndex(), form.Parity->currentIndex());
}

void ConnectOrDisconnect(Form1 &form)
{
    if (form.cmdOpenPort->text() == QLatin1String("Disconnect")) {
        ClosePort(form);
        return;
    }
    // The handshake processes events: a second click must not nest a second Connect.
    form.DisableConnectControls();
    form.settingsReadOnThisConnection = false;
    BeginOpenFailureReporting(form);
    // Which port and settings this Connect tries, so that the log always says who answered.
    form.AppendLog(QStringLiteral("\r\n") + HostLinkText(form));
    OpenSelectedPort(form);
    // A port that will not open cannot answer at any speed; its reason is in the log.
    if (!form.MSComm1->PortOpen()) {
        form.setStatus(QStringLiteral("converter connection fails"));
        form.EnableConnectControls();
        return;
    }
    WarnIfPortShared(form);
    SleepEventThread(settleAfterOpenMs);
    Handshake(form, HandshakeKind::AtStart);
    if (!form.connected) {
        form.AppendLog(QStringLiteral("\r\nTry default serial : "));
        form.AppendLog(QStringLiteral("\r\n") + form.com->currentText() + QLatin1Char(' '));
        form.AppendLog(form.Bps->currentText() + QLatin1Char(' '));
        form.AppendLog(form.Parity->currentText());
        form.AppendLog(QStringLiteral(" failed."));
        ProcessPendingEvents();
        DetectSerialParameters(form);
    }
    if (form.connected)
        ShowConnected(form);
    else
        form.setStatus(QStringLiteral("converter connection fails"));
    form.EnableConnectControls();
}

QString HostLinkText(const Form1 &form)
{
    return form.com->currentText() + QLatin1Char(' ') + form.Bps->currentText() + QLatin1Char(' ')
        + form.Parity->currentText();
}

void EndHandshakeWait(Form1 &form)
{
    form.handshakeTimedOut = true;
}

namespace {
// Writes CONNECT and waits for "connect ok" or Timer1's tick. Only a reply that comes after
// this CONNECT counts: a late answer to an earlier one, at other settings, must not.
void ConnectAndWait(Form1 &form)
{
    form.connected = false;
    form.DisableSettingButtons();
    SendFrame(form, protocol::ConnectFrame());
    form.setStatus(QStringLiteral("connecting the converter..."));
    form.handshakeTimedOut = false;
    form.Timer1->start();
    ProcessEventsUntil([&form] { return form.connected || form.handshakeTimedOut; });
    form.Timer1->stop();
}
} // namespace

void Handshake(Form1 &form, HandshakeKind kind)
{
    ConnectAndWait(form);
    // A late answer to a CONNECT at other settings can land just after ours: then a second
    // CONNECT at the same settings must be answered too before the converter counts as found.
    if (form.connected && AnswerNeedsConfirming(kind))
        ConnectAndWait(form);
    if (form.connected)
        form.setStatus(QStringLiteral("connected"));
}

void DetectSerialParameters(Form1 &form)
{
    form.ResetProgress();
    form.setStatus(QStringLiteral("detect serial parameters..."));
    const int speeds = form.Bps->count();
    const int parities = form.Parity->count();
    const DetectionPlan plan = PlanDetection(speeds, parities, form.ProgressBar1->minimum(), form.ProgressBar1->maximum());
    double position = form.ProgressBar1->minimum();
    for (const HostSettings tried : DetectionOrder()) {
        const HostLinkIndexes at = HostLinkIndexesOf(form, tried);
        position += plan.step;
        form.ProgressBar1->setValue(ProgressValueOf(position));
        form.AppendLog(QStringLiteral("\r\nTry: "));
        form.AppendLog(form.com->currentText() + QLatin1Char(' '));
        form.AppendLog(form.Bps->itemText(at.speed) + QLatin1Char(' '));
        form.AppendLog(form.Parity->itemText(at.parity));
        OpenHostPort(form, form.com->currentIndex(), at.speed, at.parity);
        // The device went away or was taken meanwhile: no later attempt can succeed.
        if (!form.MSComm1->PortOpen()) {
            form.setStatus(QStringLiteral("detection failed"));
            form.ResetProgress();
            return;
        }
        SleepEventThread(settleAfterOpenMs);
        ProcessPendingEvents();
        Handshake(form, HandshakeKind::DetectionAttempt);
        if (form.connected) {
            ChooseHostSettings(form, tried);
            form.ResetProgress();
            return;
        }
    }
    form.setStatus(QStringLiteral("detection failed"));
    form.AppendLog(QStringLiteral("\r\nNo speed and parity answered on ") + form.com->currentText() + QLatin1Char('.'));
    form.ResetProgress();
}

void ClosePort(Form1 &form)
{
    if (!form.MSComm1->PortOpen())
        return;
    form.MSComm1->setPortOpen(false);
    if (!form.connected)
        return;
    ShowDisconnected(form, QStringLiteral("disconnected"), QStringLiteral("\r\nPort disconnected."));
}
