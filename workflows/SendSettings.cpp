#include "app/Form1.h"
#include "protocol/CodeTables.h"
#include "serial/MSComm.h"
#include "workflows/Handlers.h"
#include "workflows/OpenFailureReport.h"
#include "workflows/TimedProgress.h"
#include "workflows/Timings.h"
#include "workflows/Waits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {
// The wire code of a list's selected entry; -1, which no code byte holds, without a selection.
template <typename Table> int ListCode(const Table &table, const QComboBox *list)
{
    return protocol::CodeOfText(table, list->currentText()).value_or(-1);
}

// Runs one sender and pauses. False when the device has gone away meanwhile: the rest of
// the frames would go nowhere, and the window has been returned to Connect already.
bool SendAndPause(Form1 &form, const std::function<void()> &send)
{
    send();
    SleepEventThread(pauseAfterFrameMs);
    return form.MSComm1->PortOpen();
}
} // namespace

void cmdSetAll_Click(Form1 &form)
{
    form.DisableSettingButtons();
    form.DisableConnectControls();
    form.AppendLog(QStringLiteral("\r\nset settings"));

    const std::function<void()> first[] = {
        [&] { SendConverterIp(form, form.mcuIP->text()); },
        [&] { SendGateway(form, form.GateIP->text()); },
        [&] { SendSubnetMask(form, form.mcuZWYM->text()); },
        [&] { SendLocalPort(form, 1, form.LocalPort->text()); },
        [&] { SendProtocol(form, ListCode(protocol::protocolTable, form.protocal)); },
        [&] { SendMac(form, form.mcuMAC->text()); },
        [&] { SendBaudRate(form, ListCode(protocol::speedTable, form.UserBtl)); },
        [&] { SendParity(form, ListCode(protocol::parityTable, form.JiaoYan)); },
    };
    const std::function<void()> second[] = {
        [&] { SendResetInterval(form, form.RstTime->text()); },
        [&] { SendServerIp(form, form.ServerIP->text()); },
        [&] { SendServerPort(form, form.ServerPort->text()); },
        [&] { SendClientMode(form, form.EnableServer->isChecked() ? 1 : 0); },
    };

    for (const auto &send : first) {
        if (!SendAndPause(form, send)) {
            form.EnableConnectControls();
            return;
        }
    }
    // The host link follows the converter's new serial settings; the lists hold the same entries.
    form.Parity->setCurrentIndex(form.Parity->findText(form.JiaoYan->currentText()));
    form.Bps->setCurrentIndex(form.Bps->findText(form.UserBtl->currentText()));
    for (const auto &send : second) {
        if (!SendAndPause(form, send)) {
            form.EnableConnectControls();
            return;
        }
    }
    SendReset(form);
    form.ResetProgress();
    form.Timer4->start();
}

void Timer4_Timer(Form1 &form)
{
    if (!StepTimedWait(form, form.Timer4))
        return;
    form.EnableConnectControls();

    // The converter now speaks at its new speed and parity, and only a real answer there
    // may say "connected": reopen at the host link's new settings and wait for one.
    form.connected = false;
    BeginOpenFailureReporting();
    OpenSelectedPort(form);
    SleepEventThread(settleAfterOpenMs);
    Handshake(form);
    if (form.connected) {
        form.cmdOpenPort->setText(QStringLiteral("Disconnect"));
    } else {
        form.DisableSettingButtons();
        form.cmdOpenPort->setText(QStringLiteral("Connect"));
        form.setStatus(QStringLiteral("converter connection fails"));
    }
}
