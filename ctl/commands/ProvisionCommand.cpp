#include "converter/ExitStatus.h"
#include "ctl/commands/Commands.h"
#include "ctl/shell/EventStream.h"
#include "ctl/shell/Interruption.h"
#include "ctl/shell/LiveBoard.h"
#include "ctl/shell/Progress.h"
#include "ctl/shell/StandardOutput.h"
#include "line/LineRun.h"
#include "line/LineSinks.h"
#include "serial/PortMap.h"
#include "serial/PortName.h"
#include "serial/Printable.h"

#include <optional>

namespace {

LineOptions LineOptionsOf(const CtlOptions &options)
{
    LineOptions line;
    line.ports = options.ports;
    line.start = options.start;
    line.force = options.force;
    line.templateFile = options.file;
    line.assignments = options.assignments;
    line.sequences = options.sequences;
    line.journal = options.journal;
    line.bench = options.bench;
    line.count = options.count;
    line.again = options.again;
    line.restartTimeoutMs = options.restartTimeoutMs;
    line.checkNetworkMs = options.checkNetworkMs;
    return line;
}

} // namespace

int RunProvision(const CtlOptions &options, Progress &progress)
{
    // Each port as the journal and the events name it, and as the screen shows it.
    QList<QPair<QString, QString>> ports;
    for (const QString &given : options.ports) {
        const PortName port = *ParsePortName(given);
        ports << qMakePair(ShownPortName(port.number, port.devicePath), ShownName(port));
    }
    // On a terminal one row per port is redrawn in place; --quiet keeps only the summary and
    // what is not a port's state.
    const LiveBoard::Mode mode = options.quiet                        ? LiveBoard::Mode::Quiet
                                 : Progress::StandardErrorIsTerminal() ? LiveBoard::Mode::Board
                                                                       : LiveBoard::Mode::Lines;
    LiveBoard board(mode, ports);
    LineSinks sinks;
    sinks.add(board);
    std::optional<EventStream> stream;
    if (!options.events.isEmpty()) {
        stream.emplace(options.events, [&board](const QString &text) { board.message({LineMessage::Kind::Note, {}, text}); });
        if (!stream->open())
            return RefuseBeforeSending(progress, {stream->errorText()});
        sinks.add(*stream);
    }

    const LineResult result = RunLine(LineOptionsOf(options), sinks, SignalStopRequests());
    board.close();
    if (!result.ran)
        return result.status;
    // Never more than the journal holds without saying so.
    const QString summary = QStringLiteral("provisioned %1 unit%2, %3 failed (journal %4%5)\n")
                                .arg(result.done)
                                .arg(result.done == 1 ? "" : "s")
                                .arg(result.failed)
                                .arg(Printable(result.journal), result.missing);
    // With the events on standard output, the summary keeps out of their way.
    if (options.events == QLatin1String("-")) {
        WriteStandardError(summary.toUtf8());
        return result.status;
    }
    if (!PrintResult(summary.toUtf8()) && result.status == ExitDone)
        return ExitUsage;
    return result.status;
}
