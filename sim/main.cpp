/*
 * Runs the simulator as a command. It parses the options, prints the pty path as the first line of
 * standard output and runs the event loop until SIGTERM or SIGINT. The signals reach the loop
 * through a pipe whose read end a socket notifier watches.
 */
#include "SimOptions.h"
#include "Simulator.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

// The handler only writes one byte, and write() may be called from a signal handler.
void OnStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    SimOptions options;
    QString error;
    QString help;
    // A false result with an empty error means help was asked for, which exits with 0; a real
    // error exits with 2.
    if (!ParseSimOptions(app.arguments().mid(1), options, error, help)) {
        if (error.isEmpty()) {
            std::fputs(qPrintable(help), stdout);
            return 0;
        }
        std::fprintf(stderr, "vx3915-sim: %s\n", qPrintable(error));
        return 2;
    }

    // SIGTERM and SIGINT end the event loop, so that the link is removed on the way out.
    if (::pipe2(signalPipe, O_CLOEXEC) != 0) {
        std::perror("vx3915-sim: pipe");
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    QSocketNotifier stopper(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopper, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    Simulator simulator(options);
    if (!simulator.start()) {
        std::fprintf(stderr, "vx3915-sim: %s\n", qPrintable(simulator.errorString()));
        return 1;
    }
    // Flushed at once because SimConverter::start waits for this line through a pipe.
    std::printf("%s\n", qPrintable(simulator.slavePath()));
    std::fflush(stdout);
    std::fprintf(stderr,
                 "vx3915-sim: converter at %u bps, parity %s. Parity is matched exactly only for a host run with "
                 "LD_PRELOAD of libvx3915-ptyreport.so; otherwise only Odd is told from the rest.\n",
                 SpeedList[size_t(options.initial.speedIndex)], ParityList[size_t(options.initial.parityIndex)]);
    return app.exec();
}
