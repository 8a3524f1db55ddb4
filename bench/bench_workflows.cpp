// Wall time of each workflow of the real window against the simulated converter, beside its
// floor: the waits the workflow must sit through plus the time its bytes would take on a real
// line. The waits are fixed by the product, so "wall - waits" is what the program itself costs.
//
// Floors, per workflow (waits; then bytes):
//   connect 9600 None       800 settle + 300 receive pause; CONNECT out, "connect ok" in
//   detect 57600 Even       failed first try (800 + 500 handshake timer) + 22 failed attempts
//                           (800 + 500 each) + attempt 23 (800 + 2 x 300 receive pause); every
//                           CONNECT at its attempt's speed and parity, 2 "connect ok" at 57600 8E1
//   read                    100 ticks of 10 ms + 300 receive pause; IPCONFIG out, report in
//   send + restart          12 pauses of 100 ms + 100 ticks of 200 ms + 800 settle on reopening
//                           + 300 receive pause; 12 setting frames, RESET and CONNECT out, the
//                           settings' acknowledgements and "connect ok" in (the acknowledgements
//                           are read in one receive pause inside the restart wait: not counted)
//   detect, no answer       28 tries of 800 settle + 500 handshake timer; 28 CONNECT out
// A byte takes 10 bits on the line at 8N1 and 11 at 8E1 or 8O1. Nothing overlaps in the floor,
// although on a real line a frame's bytes drain during the pause after it, and a receive pause
// during a timed wait swallows the tick that falls due in it (an overdue timer fires once and
// counts on from then): Read can end up to one 10 ms tick below its waits.
//
// A pseudo-terminal does not pace bytes at the line speed and neither does the simulator, so
// the line time is never spent here: the wall time can come out below the floor.
//
// The processor time (user + system, this whole process) shows that waits block: a detection
// that finds nothing lasts about 36 s and should cost a small fraction of that.
#include "BenchRig.h"

#include "protocol/Frames.h"
#include "protocol/SettingsTable.h"
#include "workflows/Timings.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <functional>

namespace {

// The product's own waits.
constexpr double readWaitMs = double(readTicks) * readTickMs;
constexpr double restartWaitMs = double(restartTicks) * restartTickMs;

// "connect ok", and the simulator's acknowledgement of a setting: "<COMMAND> OK" CR LF.
constexpr qsizetype connectOkBytes = 10;
qsizetype AcknowledgementBytes(const QByteArray &command)
{
    return command.size() + 5;
}

double LineMs(qsizetype bytes, unsigned speed, const QString &parity)
{
    const int bitsPerByte = parity == QLatin1String("None") ? 10 : 11;
    return speed == 0 ? 0.0 : double(bytes) * bitsPerByte * 1000.0 / speed;
}

double FrameLineMs(const SimFrame &frame)
{
    return LineMs(protocol::BuildFrame(frame.command, frame.payload).size(), frame.speed, frame.parity);
}

double ProcessorMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Processes events, blocking between them, until `done` or the time-out.
bool WaitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QTimer wake; // so that the blocking wait returns by the time-out at the latest
    wake.start(timeoutMs);
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

struct Row {
    explicit Row(const char *workflow) : name(workflow) {}
    const char *name;
    double waitsMs = 0;
    double lineMs = 0;
    double wallMs = 0;
    double cpuMs = 0;
    QString failure; // empty when the workflow ended as it should
    QString note; // printed under the table
};

Row Failed(Row row, const char *why)
{
    row.failure = QString::fromLatin1(why);
    return row;
}

// Times `run` on the clock and in processor time.
void Measure(Row &row, const std::function<void()> &run)
{
    const double cpuBefore = ProcessorMs();
    QElapsedTimer clock;
    clock.start();
    run();
    row.wallMs = double(clock.nsecsElapsed()) / 1e6;
    row.cpuMs = ProcessorMs() - cpuBefore;
}

Row ConnectAtDefault()
{
    Row row("connect, 9600 None");
    BenchRig rig;
    if (!rig.start())
        return Failed(row, "simulator did not start");
    Measure(row, [&] { rig.clickConnect(); });
    if (!rig.form->connected)
        row.failure = "not connected";
    row.waitsMs = settleAfterOpenMs + gatherReplyMs;
    for (const SimFrame &frame : rig.sim.frames())
        row.lineMs += FrameLineMs(frame);
    row.lineMs += LineMs(connectOkBytes, 9600, "None");
    return row;
}

Row DetectAt57600Even()
{
    Row row("detect, ends at 57600 Even");
    BenchRig rig;
    if (!rig.start({"--speed", "57600", "--parity", "Even"}))
        return Failed(row, "simulator did not start");
    Measure(row, [&] { rig.clickConnect(); });
    if (!rig.form->connected || rig.form->Bps->currentText() != "57600" || rig.form->Parity->currentText() != "Even")
        row.failure = "did not stop at 57600 Even";
    const QList<SimFrame> frames = rig.sim.frames();
    if (frames.size() != 25)
        row.failure = QStringLiteral("%1 CONNECTs instead of 25").arg(frames.size());
    row.waitsMs = 23 * (settleAfterOpenMs + handshakeTimeoutMs) + settleAfterOpenMs + 2 * gatherReplyMs;
    for (const SimFrame &frame : frames)
        row.lineMs += FrameLineMs(frame);
    row.lineMs += LineMs(2 * connectOkBytes, 57600, "Even");
    return row;
}

Row ReadReport()
{
    Row row("read (IPCONFIG + report)");
    BenchRig rig;
    if (!rig.start())
        return Failed(row, "simulator did not start");
    rig.clickConnect();
    if (!rig.form->connected || !rig.form->reportBuffer.isEmpty())
        return Failed(row, "not connected");
    const auto done = [&] { return rig.form->logText().endsWith(QStringLiteral("\r\nread settings done.")); };
    bool finished = false;
    Measure(row, [&] {
        rig.form->cmdRead->click();
        finished = WaitUntil(done, 10000);
    });
    // The tick handler leaves the report with a final CR LF added.
    const qsizetype reportBytes = rig.form->reportBuffer.size() - 2;
    if (!finished || reportBytes <= 0)
        row.failure = "no report";
    row.waitsMs = readWaitMs + gatherReplyMs;
    const QList<SimFrame> frames = rig.sim.frames();
    // After Connect's CONNECT.
    for (qsizetype i = 1; i < frames.size(); ++i)
        row.lineMs += FrameLineMs(frames.at(i));
    row.lineMs += LineMs(reportBytes, 9600, "None");
    return row;
}

// The time from each setting frame to the next frame (the next setting or RESET) by the
// simulator's stamps. It stamps a frame when it gets to read it: on a busy machine that can be
// tens of milliseconds after the write, which lengthens the gap before that frame and shortens
// the one after.
QString SettingFrameGaps(const QList<SimFrame> &frames)
{
    // Connect's CONNECT, then the settings, then RESET.
    const qsizetype first = 1;
    const qsizetype last = first + qsizetype(protocol::WritableSettings().size());
    if (frames.size() <= last)
        return QString();
    qint64 shortest = frames.at(first + 1).msSinceEpoch - frames.at(first).msSinceEpoch;
    qint64 longest = shortest;
    for (qsizetype i = first + 1; i < last; ++i) {
        const qint64 gap = frames.at(i + 1).msSinceEpoch - frames.at(i).msSinceEpoch;
        shortest = qMin(shortest, gap);
        longest = qMax(longest, gap);
    }
    return QStringLiteral("send: from a setting frame to the next, as the simulator stamped them: %1 to %2 ms\n"
                          "(the product sleeps %3 ms after each; a frame the simulator reads late shortens\n"
                          "the gap after it).")
        .arg(shortest)
        .arg(longest)
        .arg(pauseAfterFrameMs);
}

Row SendThroughRestart()
{
    Row row("send + restart wait");
    BenchRig rig;
    if (!rig.start()) // restarts in 3 s, well inside the 20 s wait
        return Failed(row, "simulator did not start");
    rig.clickConnect();
    if (!rig.form->connected)
        return Failed(row, "not connected");
    bool finished = false;
    Measure(row, [&] {
        rig.form->cmdSetAll->click();
        finished = WaitUntil([&] { return !rig.form->Timer4->isActive(); }, 60000);
    });
    if (!finished || rig.form->status() != QLatin1String("connected"))
        row.failure = "no answer after the restart";
    row.waitsMs = 12 * pauseAfterFrameMs + restartWaitMs + settleAfterOpenMs + gatherReplyMs;
    const QList<SimFrame> frames = rig.sim.frames();
    if (frames.size() != 15)
        row.failure = QStringLiteral("%1 frames instead of 15").arg(frames.size());
    // After Connect's CONNECT.
    for (qsizetype i = 1; i < frames.size(); ++i) {
        const SimFrame &frame = frames.at(i);
        row.lineMs += FrameLineMs(frame);
        if (frame.command != "RESET" && frame.command != "CONNECT" && frame.outcome == QLatin1String("understood"))
            row.lineMs += LineMs(AcknowledgementBytes(frame.command), frame.speed, frame.parity);
    }
    row.lineMs += LineMs(connectOkBytes, 9600, "None");
    row.note = SettingFrameGaps(frames);
    return row;
}

Row DetectNothing()
{
    Row row("detect, no answer (--mute)");
    BenchRig rig;
    if (!rig.start({"--mute"}))
        return Failed(row, "simulator did not start");
    Measure(row, [&] { rig.clickConnect(); });
    if (rig.form->connected || rig.form->status() != QLatin1String("converter connection fails"))
        row.failure = "ended otherwise";
    const QList<SimFrame> frames = rig.sim.frames();
    if (frames.size() != 28)
        row.failure = QStringLiteral("%1 tries instead of 28").arg(frames.size());
    row.waitsMs = 28 * (settleAfterOpenMs + handshakeTimeoutMs);
    for (const SimFrame &frame : frames)
        row.lineMs += FrameLineMs(frame);
    return row;
}

void Print(const Row &row)
{
    const double floorMs = row.waitsMs + row.lineMs;
    std::printf("%-28s %9.1f %8.1f %9.1f %9.1f %+8.1f %+8.1f %8.1f %5.1f%%  %s\n", row.name, row.waitsMs,
                row.lineMs, floorMs, row.wallMs, row.wallMs - row.waitsMs, row.wallMs - floorMs, row.cpuMs,
                row.wallMs > 0 ? 100.0 * row.cpuMs / row.wallMs : 0.0,
                row.failure.isEmpty() ? "ok" : qPrintable(row.failure));
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariable("VX3915_SIM").isEmpty() || !qEnvironmentVariable("LD_PRELOAD").contains("ptyreport")) {
        std::fprintf(stderr, "bench_workflows needs VX3915_SIM (the vx3915-sim binary) and LD_PRELOAD "
                             "(libvx3915-ptyreport.so); scripts/bench.sh sets both.\n");
        return 2;
    }
    QApplication application(argc, argv);

    std::printf("Workflows of the real window against vx3915-sim on a pseudo-terminal (times in ms).\n"
                "floor = waits + line; waits: the product's fixed sleeps, handshake timer and tick counts;\n"
                "line: every byte out and in at the link's speed, 10 bits a byte at 8N1, 11 at 8E1/8O1.\n"
                "The pty and the simulator do not pace bytes at the line speed, so the line time is not\n"
                "spent here and wall can be below the floor; wall-waits is the program's own cost.\n"
                "cpu: user + system time of this process during the workflow (getrusage).\n\n");
    std::printf("%-28s %9s %8s %9s %9s %8s %8s %8s %6s  %s\n", "workflow", "waits", "line", "floor", "wall",
                "w-waits", "w-floor", "cpu", "cpu/w", "result");

    using Scenario = Row (*)();
    const Scenario scenarios[] = {ConnectAtDefault, DetectAt57600Even, ReadReport, SendThroughRestart, DetectNothing};
    bool allFinished = true;
    QStringList notes;
    for (const Scenario scenario : scenarios) {
        const Row row = scenario();
        Print(row);
        std::fflush(stdout);
        allFinished = allFinished && row.failure.isEmpty();
        if (!row.note.isEmpty())
            notes << row.note;
    }
    for (const QString &note : notes)
        std::printf("\n%s\n", qPrintable(note));
    std::printf("\nread: the receive pause swallows the 10 ms tick that falls due in it, so wall can be up to\n"
                "10 ms below its waits. send: the simulator restarts in 3000 ms (its default), inside the\n"
                "20 s restart wait.\n");
    return allFinished ? 0 : 1;
}
