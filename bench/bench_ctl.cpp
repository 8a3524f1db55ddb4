// Wall times of vx3915-ctl against the simulated converter (3 s restart), each beside its
// floor, the waits that no tool may skip:
// - write of one changed field: the 800 ms settle after opening, 12 pauses of 100 ms after the
//   setting frames and the restart; goal: median within 6.0 s.
// - read: the settle and the report's time on the line at 9600 bps; goal: within 1.5 s.
// - provision, three ports with one unit each, against one port with one unit: the lines run
//   side by side; goal: within 1.3 times the one-port time.
// - provision on a PostgreSQL journal: three benches (processes) with one port each, started
//   together on one database, against one bench; goal: within 1.3 times the one-bench time.
// The window always waits 20 s for the restart.
//
// Run through scripts/bench.sh, which names the tool and the simulator.
#include "PostgresServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr double restartMs = 3000;
constexpr double settleMs = 800;
constexpr double sendPausesMs = 12 * 100;
// The simulator's factory report, about 300 bytes at 10 bits each at 9600 bps.
constexpr double reportOnTheLineMs = 300.0 * 10 / 9600 * 1000;
constexpr int runs = 3;

// Starts a simulator linked as COM n of `dir`; null when it does not come up.
std::unique_ptr<QProcess> StartSimulator(const QString &dir, int n, int deviceId)
{
    auto sim = std::make_unique<QProcess>();
    sim->setProgram(qEnvironmentVariable("VX3915_SIM"));
    sim->setArguments({"--link", QStringLiteral("%1/com%2").arg(dir).arg(n), "--restart-ms",
                       QString::number(int(restartMs)), "--device-id", QString::number(deviceId)});
    sim->start();
    if (!sim->waitForStarted(5000) || !sim->waitForReadyRead(5000))
        return nullptr;
    return sim;
}

struct Timed {
    double ms;
    int exitCode;
};

Timed RunCtl(const QProcessEnvironment &environment, const QStringList &arguments)
{
    QProcess ctl;
    ctl.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    ctl.start(qEnvironmentVariable("VX3915_CTL"), arguments);
    ctl.waitForFinished(120000);
    return {double(clock.nsecsElapsed()) / 1e6, ctl.exitCode()};
}

double Median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs `arguments` `runs` times, prints each run and returns the median.
double Series(const char *name, const QProcessEnvironment &environment, const std::function<QStringList(int)> &arguments,
              double floorMs)
{
    QList<double> walls;
    for (int run = 1; run <= runs; ++run) {
        const Timed timed = RunCtl(environment, arguments(run));
        walls << timed.ms;
        std::printf("%-22s run %d %9.1f ms  (%+8.1f over the floor)  exit %d\n", name, run, timed.ms, timed.ms - floorMs,
                    timed.exitCode);
    }
    return Median(walls);
}

// Starts every run of `arguments` at once and returns the wall time until the last ends.
double Together(const QProcessEnvironment &environment, const QList<QStringList> &arguments, int &failed)
{
    std::vector<std::unique_ptr<QProcess>> runs;
    QElapsedTimer clock;
    clock.start();
    for (const QStringList &given : arguments) {
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->setProcessEnvironment(environment);
        runs.back()->start(qEnvironmentVariable("VX3915_CTL"), given);
    }
    failed = 0;
    for (const auto &run : runs) {
        run->waitForFinished(120000);
        failed += run->exitCode() != 0 ? 1 : 0;
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

// Benches on one database: `benches` processes, each with one port and one unit; a fresh
// journal each run (the units keep what they were given).
double DatabaseSeries(const char *name, PostgresServer &server, QProcessEnvironment environment, int benches)
{
    // The server's password file, set when it started.
    environment.insert("PGPASSFILE", qEnvironmentVariable("PGPASSFILE"));
    QList<double> walls;
    for (int run = 1; run <= runs; ++run) {
        server.query("DROP SCHEMA IF EXISTS vx3915_journal CASCADE");
        QList<QStringList> arguments;
        for (int bench = 1; bench <= benches; ++bench)
            arguments << QStringList{"provision", "--port", QStringLiteral("COM%1").arg(bench), "--journal",
                                     server.connection(), "--bench", QStringLiteral("bench%1").arg(bench), "--next",
                                     "converter_ip=10.0.0.1", "--count", "1"};
        int failed = 0;
        walls << Together(environment, arguments, failed);
        std::printf("%-22s run %d %9.1f ms  (%d of %d failed)\n", name, run, walls.last(), failed, benches);
    }
    return Median(walls);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariable("VX3915_CTL").isEmpty() || qEnvironmentVariable("VX3915_SIM").isEmpty()) {
        std::fprintf(stderr, "bench_ctl needs VX3915_CTL and VX3915_SIM (the binaries)\n");
        return 1;
    }
    QTemporaryDir dir;
    std::vector<std::unique_ptr<QProcess>> sims;
    for (int n = 1; n <= 3; ++n) {
        sims.push_back(StartSimulator(dir.path(), n, 3915 + n * 100));
        if (!sims.back()) {
            std::fprintf(stderr, "vx3915-sim did not start\n");
            return 1;
        }
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VX3915_DEVICE_DIR", dir.path());

    std::printf("vx3915-ctl against vx3915-sim (%.0f ms restart), %d runs each; times in ms\n\n", restartMs, runs);
    const double writeFloor = settleMs + sendPausesMs + restartMs;
    const double write = Series("write, one field", environment, [](int run) {
        return QStringList{"write", "--port", "COM1", "--set", QStringLiteral("local_port=%1").arg(8080 + run)};
    }, writeFloor);
    const double readFloor = settleMs + reportOnTheLineMs;
    const double read = Series("read", environment, [](int) { return QStringList{"read", "--port", "COM1"}; }, readFloor);

    // provision: fresh journals; each simulated unit takes its one write.
    const double one = Series("provision, 1 port", environment, [&dir](int run) {
        return QStringList{"provision", "--port", "COM1", "--journal", dir.filePath(QStringLiteral("one%1.jsonl").arg(run)),
                           "--next", "converter_ip=10.0.0.1", "--count", "1"};
    }, writeFloor);
    const double three = Series("provision, 3 ports", environment, [&dir](int run) {
        return QStringList{"provision", "--port", "COM1", "--port", "COM2", "--port", "COM3", "--journal",
                           dir.filePath(QStringLiteral("three%1.jsonl").arg(run)), "--next", "converter_ip=10.0.0.1",
                           "--count", "3"};
    }, writeFloor);

    PostgresServer server;
    double oneBench = 0;
    double threeBenches = 0;
    if (server.ready()) {
        oneBench = DatabaseSeries("database, 1 bench", server, environment, 1);
        threeBenches = DatabaseSeries("database, 3 benches", server, environment, 3);
    } else {
        std::printf("no PostgreSQL server: %s\n", qPrintable(server.errorString()));
    }

    std::printf("\nmedians:\n");
    std::printf("  write      %7.1f ms, floor %6.0f (settle + 12 pauses + restart); goal 6000: %s\n", write, writeFloor,
                write <= 6000 ? "met" : "MISSED");
    std::printf("  read       %7.1f ms, floor %6.0f (settle + report on the line); goal 1500: %s\n", read, readFloor,
                read <= 1500 ? "met" : "MISSED");
    std::printf("  provision  1 port %7.1f ms, 3 ports %7.1f ms = %.2f x; goal 1.30 x: %s\n", one, three, three / one,
                three <= 1.3 * one ? "met" : "MISSED");
    if (oneBench > 0)
        std::printf("  database   1 bench %7.1f ms, 3 benches %7.1f ms = %.2f x; goal 1.30 x: %s\n", oneBench,
                    threeBenches, threeBenches / oneBench, threeBenches <= 1.3 * oneBench ? "met" : "MISSED");
    std::printf("  the window waits 20 s for the restart alone\n");
    for (const auto &sim : sims) {
        sim->terminate();
        sim->waitForFinished(5000);
    }
    return 0;
}
