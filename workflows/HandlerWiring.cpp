/*
 * Connects the window's buttons, port list, three timers and serial control to the workflows,
 * after giving the timers their intervals. Each signal reaches a small named handler that forwards
 * the window to its workflow. Two lambdas build the connections: one for signals whose arguments
 * are dropped, one for the serial control's reports that carry a reason string. Each call to
 * ConnectHandlers adds a full set of connections, so it is made once per window.
 */
#include "workflows/HandlerWiring.h"

#include "app/Form1.h"
#include "serial/MSComm.h"
#include "workflows/Connection.h"
#include "workflows/PortEvents.h"
#include "workflows/ReadSettings.h"
#include "workflows/SendSettings.h"
#include "workflows/SettingsPanel.h"
#include "workflows/Timings.h"

#include <QComboBox>
#include <QPushButton>
#include <QTimer>

namespace {

// The event handlers, named by their control and event; each runs what the event means.
void cmdOpenPort_Click(Form1 &form) { ConnectOrDisconnect(form); }
// The activated signal fires whenever the operator picks an entry, even the one already shown, so
// any pick ends the current link.
void com_Click(Form1 &form) { ClosePort(form); }
void Timer1_Timer(Form1 &form) { EndHandshakeWait(form); }
void Timer4_Timer(Form1 &form) { FinishRestartWait(form); }
void Timer5_Timer(Form1 &form) { FinishReadWait(form); }
void cmdRead_Click(Form1 &form) { ReadSettings(form); }
void cmdSetAll_Click(Form1 &form) { SendSettings(form); }
void cmdRestore_Click(Form1 &form) { RestoreFactorySettings(form); }
void cmdMacAddress_Click(Form1 &form) { ShowGeneratedMac(form); }
void cmdClearText_Click(Form1 &form) { form.ClearLog(); }
void MSComm1_OnComm(Form1 &form) { ReceiveReply(form); }
// Beyond the classic control's events.
void MSComm1_PortLost(Form1 &form, const QString &reason) { EndOnLostPort(form, reason); }
void MSComm1_OpenFailed(Form1 &form, const QString &reason) { ReportOpenFailure(form, reason); }

} // namespace

void ConnectHandlers(Form1 &form)
{
    // The timers' intervals are the workflows' waits; the load handler only stops the timers.
    form.Timer1->setInterval(handshakeTimeoutMs);
    form.Timer4->setInterval(restartTickMs);
    form.Timer5->setInterval(readTickMs);

    // The window is captured by pointer and also passed as each connection's context object, so Qt
    // drops every connection when the window is destroyed and a late signal never reaches a freed
    // form.
    Form1 *w = &form;
    // Qt accepts a lambda with no parameters for signals that carry arguments, such as
    // clicked(bool) or activated(int), and discards those arguments.
    const auto on = [w](auto *sender, auto signal, void (*handler)(Form1 &)) {
        QObject::connect(sender, signal, w, [w, handler] { handler(*w); });
    };
    // The reason string of portLost or openFailed is passed on unchanged to the handler.
    const auto onReason = [w](auto *sender, auto signal, void (*handler)(Form1 &, const QString &)) {
        QObject::connect(sender, signal, w, [w, handler](const QString &reason) { handler(*w, reason); });
    };
    on(form.cmdOpenPort, &QPushButton::clicked, cmdOpenPort_Click);
    on(form.com, &QComboBox::activated, com_Click);
    on(form.Timer1, &QTimer::timeout, Timer1_Timer);
    on(form.Timer4, &QTimer::timeout, Timer4_Timer);
    on(form.Timer5, &QTimer::timeout, Timer5_Timer);
    on(form.cmdRead, &QPushButton::clicked, cmdRead_Click);
    on(form.cmdSetAll, &QPushButton::clicked, cmdSetAll_Click);
    on(form.cmdRestore, &QPushButton::clicked, cmdRestore_Click);
    on(form.cmdMacAddress, &QPushButton::clicked, cmdMacAddress_Click);
    on(form.cmdClearText, &QPushButton::clicked, cmdClearText_Click);
    on(form.MSComm1, &MSComm::OnComm, MSComm1_OnComm);
    onReason(form.MSComm1, &MSComm::portLost, MSComm1_PortLost);
    onReason(form.MSComm1, &MSComm::openFailed, MSComm1_OpenFailed);
}
