// The utility's window, made and watched for termination signals as the program does it, driven
// into a state for a test to signal. Usage: signal_probe rest|connected|send
// Prints "ready <status>" once in that state; for "send" just before Send is clicked, whose
// frames then go out while the test signals. Anything after the close means a handler resumed.
#include "app/Form1.h"
#include "app/TerminationSignals.h"
#include "workflows/MainWindow.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QByteArray phase = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const std::unique_ptr<Form1> window = MakeMainWindow();
    Form1 &form = *window;
    WatchTerminationSignals(form);
    form.Show();

    QTimer::singleShot(0, &form, [&] {
        if (phase != "rest")
            form.cmdOpenPort->click();
        std::printf("ready %s\n", qPrintable(form.status()));
        std::fflush(stdout);
        if (phase == "send")
            form.cmdSetAll->click();
    });
    QApplication::exec();
    std::printf("resumed\n");
    return 3;
}
