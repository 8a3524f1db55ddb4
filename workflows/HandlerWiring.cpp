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

void ConnectHandlers(Form1 &form)
{
    // The timers' intervals are the workflows' waits; the load handler only stops the timers.
    form.Timer1->setInterval(handshakeTimeoutMs);
    form.Timer4->setInterval(restartTickMs);
    form.Timer5->setInterval(readTickMs);

    // Each control's event, under the classic handler's name, and what it does.
    Form1 *w = &form;
    const auto on = [w](auto *sender, auto signal, void (*handler)(Form1 &)) {
        QObject::connect(sender, signal, w, [w, handler] { handler(*w); });
    };
    const auto onReason = [w](auto *sender, auto signal, void (*handler)(Form1 &, const QString &)) {
        QObject::connect(sender, signal, w, [w, handler](const QString &reason) { handler(*w, reason); });
    };
    on(form.cmdOpenPort, &QPushButton::clicked, ConnectOrDisconnect);  // cmdOpenPort_Click
    on(form.com, &QComboBox::activated, ClosePort);                     // com_Click
    on(form.Timer1, &QTimer::timeout, EndHandshakeWait);                // Timer1_Timer
    on(form.Timer4, &QTimer::timeout, FinishRestartWait);               // Timer4_Timer
    on(form.Timer5, &QTimer::timeout, FinishReadWait);                  // Timer5_Timer
    on(form.cmdRead, &QPushButton::clicked, ReadSettings);              // cmdRead_Click
    on(form.cmdSetAll, &QPushButton::clicked, SendSettings);            // cmdSetAll_Click
    on(form.cmdRestore, &QPushButton::clicked, RestoreFactorySettings); // cmdRestore_Click
    on(form.cmdMacAddress, &QPushButton::clicked, ShowGeneratedMac);    // cmdMacAddress_Click
    QObject::connect(form.cmdClearText, &QPushButton::clicked, w, [w] { w->ClearLog(); }); // cmdClearText_Click
    on(form.MSComm1, &MSComm::OnComm, ReceiveReply);                    // MSComm1_OnComm
    onReason(form.MSComm1, &MSComm::portLost, EndOnLostPort);           // beyond the classic control
    onReason(form.MSComm1, &MSComm::openFailed, ReportOpenFailure);     // beyond the classic control
}
