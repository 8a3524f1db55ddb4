#include "workflows/SendSettings.h"

#include "app/Form1.h"
#include "app/HostLinkLists.h"
#include "app/MessageBox.h"
#include "app/SettingsForm.h"
#include "protocol/Frames.h"
#include "protocol/SettingsTable.h"
#include "serial/MSComm.h"
#include "workflows/Connection.h"
#include "workflows/LinkDisplay.h"
#include "workflows/PortEvents.h"
#include "workflows/SendFrame.h"
#include "workflows/TimedProgress.h"
#include "workflows/Timings.h"
#include "workflows/Waits.h"

#include <QTimer>

#include <span>

namespace {
// Writes the setting's frame as its field shows it now, or shows why none can be built: a
// refused value is the operator's to fix. Once the box is answered, the log keeps what was
// left out, so that it never reads as if everything went out.
void SendSetting(Form1 &form, const protocol::Setting &setting)
{
    const protocol::FieldUpdate value = SettingOfForm(form, setting.field);
    const protocol::FrameOrRefusal built = protocol::SettingFrame(setting, value);
    const QString caption = CaptionOf(form, setting.field);
    if (built.refused()) {
        MessageBox::Show(built.refusal);
        form.AppendLog(QStringLiteral("\r\n") + caption + QStringLiteral(" not sent: ") + value.value);
        return;
    }
    SendFrame(form, built.frame);
    form.settingsSent << caption;
}

// Sends each setting and pauses. False when the device has gone away: the rest of the frames,
// RESET and its restart wait would go nowhere. The loss is reported from the event loop.
bool SendAndPause(Form1 &form, std::span<const protocol::Setting> settings)
{
    for (const protocol::Setting &setting : settings) {
        SendSetting(form, setting);
        if (!form.MSComm1->PortOpen())
            return false;
        SleepEventThread(pauseAfterFrameMs);
        // A device pulled during the pause, before the next frame or RESET is announced.
        if (!form.MSComm1->checkDevice())
            return false;
    }
    return true;
}

void SendReset(Form1 &form)
{
    form.setStatus(QStringLiteral("restart"));
    form.AppendLog(QStringLiteral("\r\nRestarting..."));
    SendFrame(form, protocol::ResetFrame());
}

// Writes the twelve frames and RESET; false when the device went away on the way.
bool SendFramesAndReset(Form1 &form)
{
    const std::span<const protocol::Setting> settings = protocol::WritableSettings();
    const std::size_t beforeHostLinkFollows = protocol::SettingsBeforeHostLinkFollows();
    if (!SendAndPause(form, settings.first(beforeHostLinkFollows)))
        return false;
    // The host link follows the converter's new serial settings.
    if (const auto next = ConverterSerialSettings(form))
        ChooseHostSettings(form, *next);
    if (!SendAndPause(form, settings.subspan(beforeHostLinkFollows)))
        return false;
    SendReset(form);
    return true;
}
} // namespace

void SendSettings(Form1 &form)
{
    form.DisableForWorkflow();
    // Fields never read from this converter still hold factory or typed values, and all twelve
    // go out: the operator must know the form, not the converter, is the source.
    if (!form.settingsReadOnThisConnection)
        form.AppendLog(QStringLiteral("\r\nNo Read on this connection: all twelve settings are sent from the form, "
                                      "not from the converter."));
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

void FinishRestartWait(Form1 &form)
{
    if (!StepTimedWait(form, form.Timer4, restartTicks))
        return;
    form.EnableConnectControls();

    // The converter now speaks at its new speed and parity, and only a real answer there
    // may say "connected": reopen at the host link's new settings and wait for one.
    form.connected = false;
    BeginOpenFailureReporting(form);
    form.AppendLog(QStringLiteral("\r\n") + HostLinkText(form));
    OpenSelectedPort(form);
    SleepEventThread(settleAfterOpenMs);
    Handshake(form, HandshakeKind::AfterRestart);
    if (form.connected)
        ShowConnected(form);
    else
        ShowDisconnected(form, QStringLiteral("converter connection fails"));
    form.ReturnFocus();
}
