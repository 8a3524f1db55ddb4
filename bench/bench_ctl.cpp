// Wall time of `vx3915-ctl write` with one changed field against the simulated converter
// (3 s restart), beside its floor: 12 pauses of 100 ms after the setting frames, the restart,
// and the read that verifies (the line quiet for 1 s after the report). The tool's own fixed
// waits before the send (800 ms settle after opening, the first read's quiet second) are
// printed beside it. The window always waits 20 s for the restart.
//
// Run through scripts/bench.sh, which names the tool and the simulator.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double restartMs = 3000;
constexpr double sendPausesMs = 12 * 100;
constexpr double readQuietMs = 1000;
constexpr double settleMs = 800;
constexpr int runs = 3;

// Starts the simulator linked as COM1 of `dir`; false when it does not come up.
bool StartSimulator(QProcess &sim, const QString &dir)
{
    sim.setProgram(qEnvironmentVariable("VX3915_SIM"));
    sim.setArguments({"--link", dir + "/com1", "--restart-ms", QString::number(int(restartMs))});
    sim.start();
    return sim.waitForStarted(5000) && sim.waitForReadyRead(5000);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString ctl = qEnvironmentVariable("VX3915_CTL");
    if (ctl.isEmpty() || qEnvironmentVariable("VX3915_SIM").isEmpty()) {
        std::fprintf(stderr, "bench_ctl needs VX3915_CTL and VX3915_SIM (the binaries)\n");
        return 1;
    }
    QTemporaryDir dir;
    QProcess sim;
    if (!StartSimulator(sim, dir.path())) {
        std::fprintf(stderr, "vx3915-sim did not start\n");
        return 1;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VX3915_DEVICE_DIR", dir.path());

    const double floorMs = sendPausesMs + restartMs + readQuietMs;
    const double fixedBeforeMs = settleMs + readQuietMs;
    std::printf("vx3915-ctl write, one changed field, against vx3915-sim (%.0f ms restart); times in ms\n",
                restartMs);
    std::printf("floor = 12 x 100 send pauses + restart + read = %.0f; fixed waits before the send "
                "(settle + first read) = %.0f\n\n",
                floorMs, fixedBeforeMs);
    std::printf("%-5s %9s %9s %14s %5s\n", "run", "wall", "- floor", "- floor - fixed", "exit");
    QList<double> walls;
    for (int run = 1; run <= runs; ++run) {
        QProcess write;
        write.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();
        write.start(ctl, {"write", "--port", "COM1", "--set", QStringLiteral("local_port=%1").arg(8080 + run)});
        write.waitForFinished(120000);
        const double wall = double(clock.nsecsElapsed()) / 1e6;
        walls << wall;
        std::printf("%-5d %9.1f %+9.1f %+14.1f %5d\n", run, wall, wall - floorMs, wall - floorMs - fixedBeforeMs,
                    write.exitCode());
    }
    std::sort(walls.begin(), walls.end());
    std::printf("\nmedian wall %.1f ms: %.1f s above the floor (goal: within 2 s); the window waits 20 s "
                "for the restart alone\n",
                walls[runs / 2], (walls[runs / 2] - floorMs) / 1000.0);
    sim.terminate();
    sim.waitForFinished(5000);
    return 0;
}
