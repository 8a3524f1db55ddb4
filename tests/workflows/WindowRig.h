#pragma once

#include "DeviceDir.h"
#include "MessageBoxDouble.h"
#include "SimConverter.h"
#include "app/Form1.h"
#include "app/ProgramEnd.h"
#include "serial/MSComm.h"
#include "workflows/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

// The whole utility against a simulated converter linked as COM1 in a private device folder.
// The window is made after the simulator is up, so its start-up finds the port.
struct WindowRig {
    DeviceDir devices;
    SimConverter sim;
    MessageBoxDouble boxes;
    std::unique_ptr<Form1> form;
    int endProgramCalls = 0;

    bool start(const QStringList &simOptions = {})
    {
        if (!sim.startAsCom(devices, 1, simOptions)) {
            qWarning("simulator: %s", qPrintable(sim.errorString()));
            return false;
        }
        setEndProgramHandler([this] { ++endProgramCalls; });
        form = MakeMainWindow();
        form->Show();
        return form->com->count() == 1;
    }

    ~WindowRig()
    {
        form.reset();
        setEndProgramHandler({});
    }

    // Connect runs to its end inside the click, as it does for the operator.
    void clickConnect() { form->cmdOpenPort->click(); }

    bool settingButtonsEnabled() const
    {
        return form->cmdRead->isEnabled() && form->cmdSetAll->isEnabled() && form->cmdRestore->isEnabled()
            && form->cmdMacAddress->isEnabled();
    }
    bool settingButtonsDisabled() const
    {
        return !form->cmdRead->isEnabled() && !form->cmdSetAll->isEnabled() && !form->cmdRestore->isEnabled()
            && !form->cmdMacAddress->isEnabled();
    }
    bool connectControlsEnabled() const { return form->cmdOpenPort->isEnabled() && form->com->isEnabled(); }
};
