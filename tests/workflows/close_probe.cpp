// The utility's window, driven into one of its waits and then closed, as an operator would.
// Usage: close_probe handshake|detection|read|restart
// Prints "closing <ms since epoch>" just before the close; anything after that means a
// waiting handler resumed or the event loop returned.
#include "app/Form1.h"
#include "workflows/MainWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {
void closeAfter(Form1 &form, int ms)
{
    QTimer::singleShot(ms, &form, [&form] {
        std::printf("closing %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        std::fflush(stdout);
        form.close();
    });
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QByteArray phase = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const std::unique_ptr<Form1> window = MakeMainWindow();
    Form1 &form = *window;
    form.Show();

    QTimer::singleShot(0, &form, [&] {
        if (phase == "handshake" || phase == "detection") {
            closeAfter(form, phase == "handshake" ? 1000 : 4000);
            form.cmdOpenPort->click(); // the close comes while this waits
            std::printf("resumed\n");
            std::fflush(stdout);
        } else if (phase == "read") {
            form.cmdOpenPort->click();
            closeAfter(form, 300);
            form.cmdRead->click();
        } else if (phase == "restart") {
            form.cmdOpenPort->click();
            form.cmdSetAll->click();
            closeAfter(form, 2000);
        }
    });
    QApplication::exec();
    std::printf("resumed\n");
    return 3;
}
