#pragma once

#include "DeviceDir.h"
#include "SimConverter.h"
#include "app/Form1.h"
#include "app/MessageBox.h"
#include "app/ProgramEnd.h"
#include "workflows/MainWindow.h"

#include <QComboBox>
#include <QPushButton>
#include <QStringList>

#include <memory>

// The whole utility against the simulator linked as COM1 in a private device folder. A message
// box would stop the clock: the rig answers OK at once and keeps the text. Closing the window
// does not end the benchmark.
struct BenchRig {
    DeviceDir devices;
    SimConverter sim;
    QStringList messages;
    std::unique_ptr<Form1> form;

    // The window is made after the simulator is up, so its start-up finds the port.
    bool start(const QStringList &simOptions = {})
    {
        if (!sim.startAsCom(devices, 1, simOptions)) {
            qWarning("simulator: %s", qPrintable(sim.errorString()));
            return false;
        }
        MessageBox::setHandler([this](const QString &text, MessageBox::Buttons, const QString &) {
            messages << text;
            return int(MessageBox::Ok);
        });
        setEndProgramHandler([] {});
        form = MakeMainWindow();
        form->Show();
        return form->com->count() == 1;
    }

    BenchRig() = default;
    BenchRig(const BenchRig &) = delete;
    BenchRig &operator=(const BenchRig &) = delete;
    ~BenchRig()
    {
        form.reset();
        setEndProgramHandler({});
        MessageBox::setHandler({});
    }

    void clickConnect() { form->cmdOpenPort->click(); }
};
