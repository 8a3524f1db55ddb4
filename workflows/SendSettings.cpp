#include "workflows/SendSettings.h"

#include "app/Form1.h"
#include "protocol/CodeTables.h"
#include "serial/MSComm.h"
#include "workflows/Connection.h"
#include "workflows/HostPort.h"
#include "workflows/LinkState.h"
#include "workflows/OpenFailureReport.h"
#include "workflows/Senders.h"
#include "workflows/TimedProgress.h"
#include "workflows/Timings.h"
#include "workflows/Waits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include <functional>

namespace {
// The wire code of a list's selected entry; -1, which no code byte holds, without a selection.
template <typename Table> int ListCode(const Table &table, const QComboBox *list)
{
    return protocol::CodeOfText(table, list->currentText()).value_or(-1);
}

// Runs one sender and pauses. False when the device has gone away: the rest of the frames,
// RESET and its restart wait would go nowhere. The loss is reported from the event loop.
bool SendAndPause(Form1 &form, const std::function<bool()> &send)
{
    send();
    if (!form.MSComm1->PortOpen())
        return false;
    SleepEventThread(pauseAfterFrameMs);
    // A device pulled during the pause, before the next frame or RESET is announced.
    return form.MSComm1->checkDevice();
}
} // namespace

namespace {
// Writes the twelve frames and RESET; false when the device went away on the way.
bool SendFramesAndReset(Form1 &form)
{
    const std::function<bool()> first[] = {
        [&] { return SendConverterIp(form, form.mcuIP->text()); },
        [&] { return SendGateway(form, form.GateIP->text()); },
        [&] { return SendSubnetMask(form, form.mcuZWYM->text()); },
        [&] { return SendLocalPort(form, 1, form.LocalPort->text()); },
        [&] { return SendProtocol(form, ListCode(protocol::protocolTable, form.protocal)); },
        [&] { return SendMac(form, form.mcuMAC->text()); },
        [&] { return SendBaudRate(form, ListCode(protocol::speedTable, form.UserBtl)); },
        [&] { return SendParity(form, ListCode(protocol::parityTable, form.JiaoYan)); },
    };
    const std::function<bool()> second[] = {
        [&] { return SendResetInterval(form, form.RstTime->text()); },
        [&] { return SendServerIp(form, form.ServerIP->text()); },
        [&] { return SendServerPort(form, form.ServerPort->text()); },
        [&] { return SendClientMode(form, form.EnableServer->isChecked() ? 1 : 0); },
    };

    for (const auto &send : first) {
        if (!SendAndPause(form, send))
            return false;
    }
    // The host link follows the converter's new serial settings; the lists hold the same entries.
    form.Parity->setCurrentIndex(form.Parity->findText(form.JiaoYan->currentText()));
    form.Bps->setCurrentIndex(form.Bps->findText(form.UserBtl->currentText()));
    for (const auto &send : second) {
        if (!SendAndPause(form, send))
            return false;
    }
    SendReset(form);
    return true;
}
} // namespace

void cmdSetAll_Click(Form1 &form)
{
    form.DisableForWorkflow();
    form.AppendLog(QStringLiteral("\r\nset settings"));
    form.settingsSent.clear();
    form.closeAfterSend = false;
    form.sendingFrames = true;
    const bool reset = SendFramesAndReset(form);
    form.sendingFrames = false;
    // A close asked for meanwhile (a signal) happens now that RESET is out.
    if (form.closeAfterSend) {
        form.close();
        return;
    }
    if (!reset) {
        form.EnableConnectControls();
        return;
    }
    form.ResetProgress();
    form.Timer4->start();
}

void Timer4_Timer(Form1 &form)
{
    if (!StepTimedWait(form, form.Timer4, restartTicks))
        return;
    form.EnableConnectControls();

    // The converter now speaks at its new speed and parity, and only a real answer there
    // may say "connected": reopen at the host link's new settings and wait for one.
    form.connected = false;
    BeginOpenFailureReporting();
    form.AppendLog(QStringLiteral("\r\n") + HostLinkText(form));
    OpenSelectedPort(form);
    SleepEventThread(settleAfterOpenMs);
    Handshake(form);
    if (form.connected)
        ShowConnected(form);
    else
        ShowDisconnected(form, QStringLiteral("converter connection fails"));
    form.ReturnFocus();
}
