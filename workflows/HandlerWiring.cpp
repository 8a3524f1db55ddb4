#include "workflows/HandlerWiring.h"

#include "app/Form1.h"
#include "serial/MSComm.h"
#include "workflows/Connection.h"
#include "workflows/LinkEvents.h"
#include "workflows/ReadSettings.h"
#include "workflows/Receive.h"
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

    Form1 *window = &form;
    QObject::connect(form.cmdOpenPort, &QPushButton::clicked, window, [window] { cmdOpenPort_Click(*window); });
    QObject::connect(form.com, &QComboBox::activated, window, [window] { com_Click(*window); });
    QObject::connect(form.Timer1, &QTimer::timeout, window, [window] { Timer1_Timer(*window); });
    QObject::connect(form.Timer4, &QTimer::timeout, window, [window] { Timer4_Timer(*window); });
    QObject::connect(form.Timer5, &QTimer::timeout, window, [window] { Timer5_Timer(*window); });
    QObject::connect(form.cmdRead, &QPushButton::clicked, window, [window] { cmdRead_Click(*window); });
    QObject::connect(form.cmdSetAll, &QPushButton::clicked, window, [window] { cmdSetAll_Click(*window); });
    QObject::connect(form.cmdRestore, &QPushButton::clicked, window, [window] { cmdRestore_Click(*window); });
    QObject::connect(form.cmdMacAddress, &QPushButton::clicked, window, [window] { cmdMacAddress_Click(*window); });
    QObject::connect(form.cmdClearText, &QPushButton::clicked, window, [window] { window->ClearLog(); });
    QObject::connect(form.MSComm1, &MSComm::OnComm, window, [window] { MSComm1_OnComm(*window); });
    QObject::connect(form.MSComm1, &MSComm::portLost, window,
        [window](const QString &reason) { MSComm1_PortLost(*window, reason); });
    QObject::connect(form.MSComm1, &MSComm::openFailed, window,
        [window](const QString &reason) { MSComm1_OpenFailed(*window, reason); });
}
