// The window's memory while a port floods it with random bytes during Connect (a device that
// talks without end at the wrong speed, line noise), and after Clear: what the port's read
// buffer, the reply handling and the log keep. The flood runs on a pseudo-terminal linked as
// COM1, for a fixed time, as fast as the system takes it.
#include "DeviceDir.h"
#include "ResidentMemory.h"
#include "app/Form1.h"
#include "app/MessageBox.h"
#include "app/ProgramEnd.h"
#include "workflows/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int FloodMs = 30000;

// Random bytes into the master side until the time is up; a full pty blocks the writer.
qint64 Flood(int master)
{
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    quint64 state = 0x9E3779B97F4A7C15ULL;
    qint64 written = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < FloodMs) {
        for (char &byte : chunk) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            byte = char(state);
        }
        const ssize_t done = ::write(master, chunk.constData(), size_t(chunk.size()));
        if (done < 0) {
            ::usleep(1000);
            continue;
        }
        written += done;
    }
    return written;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    DeviceDir devices;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0
        || !QFile::link(QString::fromLocal8Bit(::ptsname(master)), devices.comPath(1))) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    MessageBox::setHandler([](const QString &, MessageBox::Buttons, const QString &) { return int(MessageBox::Ok); });
    setEndProgramHandler([] {});
    std::unique_ptr<Form1> form = MakeMainWindow();
    form->Show();
    QCoreApplication::processEvents();
    const double before = ResidentMiB();

    std::atomic<qint64> written{0};
    std::thread flooding([&] { written = Flood(master); });
    QElapsedTimer connect;
    connect.start();
    form->cmdOpenPort->click(); // the first handshake, then the whole detection
    flooding.join();
    QCoreApplication::processEvents();
    const double peak = PeakResidentMiB();
    const double after = ResidentMiB();
    form->cmdClearText->click();
    QCoreApplication::processEvents();
    std::printf("flood of %.0f MiB during Connect (%.0f s): resident %.1f MiB before, peak %.1f MiB, "
                "%.1f MiB after, %.1f MiB after Clear\n",
                double(written) / (1024.0 * 1024.0), double(connect.elapsed()) / 1000.0, before, peak, after,
                ResidentMiB());
    form.reset();
    ::close(master);
    return 0;
}
