/*
 * Folds the events of provision lines into a Board and renders it as text. Apply counts done and
 * failed units, keeps the values of the latest reservation, and sets the row of the event's port
 * from StateAfter. Database events instead set aside a port's row and later bring it back, or,
 * with no matching port, set a run-wide flag. BoardLines then lays out one aligned row per port,
 * each cut to the width, followed by a totals line.
 */
#include "ctl/shell/BoardRows.h"

#include "serial/Printable.h"

namespace {

// A unit of 0 or below leaves the row without a prefix, so events not tied to a unit read bare.
QString UnitPrefix(const LineEvent &event)
{
    return event.unit > 0 ? QStringLiteral("unit %1: ").arg(event.unit) : QString();
}

// The row a port shows after `event`; nothing when the event does not change it.
std::optional<QString> StateAfter(const LineEvent &event)
{
    switch (event.kind) {
    case LineEventKind::Waiting: return QStringLiteral("waiting for a unit");
    case LineEventKind::Connected: return QStringLiteral("connected (device %1)").arg(Printable(event.deviceId));
    case LineEventKind::Reserved:
        return QStringLiteral("unit %1: reserved (%2)").arg(event.unit).arg(ValuesText(event.values));
    case LineEventKind::Writing: return UnitPrefix(event) + QStringLiteral("writing %1 of %2").arg(event.sent).arg(event.total);
    case LineEventKind::Restarting:
        return UnitPrefix(event) + QStringLiteral("restarting %1 of %2 s").arg(event.waitedSeconds).arg(event.timeoutSeconds);
    case LineEventKind::Verifying: return UnitPrefix(event) + QStringLiteral("verifying");
    case LineEventKind::CheckingNetwork:
        return UnitPrefix(event) + QStringLiteral("checking the network: %1").arg(Printable(event.step));
    case LineEventKind::Done: {
        const QString values = ValuesText(event.values);
        return values.isEmpty() ? QStringLiteral("done (unit %1)").arg(event.unit)
                                : QStringLiteral("done (unit %1, %2)").arg(event.unit).arg(values);
    }
    case LineEventKind::Failed: return FailedText(event);
    case LineEventKind::Gone: return QStringLiteral("unit taken off");
    case LineEventKind::PassedOver:
        return QStringLiteral("unit %1 is done already: not written again").arg(event.unit);
    case LineEventKind::PortLost: return QStringLiteral("port lost: %1").arg(Printable(event.reason));
    case LineEventKind::PortBack: return QStringLiteral("port back");
    // These yield nothing here because Apply deals with them before it ever asks StateAfter.
    case LineEventKind::DatabaseWaiting:
    case LineEventKind::DatabaseBack: break;
    }
    return std::nullopt;
}

} // namespace

Board NewBoard(const QList<QPair<QString, QString>> &portsKeyAndShown)
{
    Board board;
    for (const auto &[key, shown] : portsKeyAndShown)
        board.ports << BoardPort{key, shown, QStringLiteral("starting"), std::nullopt};
    return board;
}

QString FailedText(const LineEvent &event)
{
    return QStringLiteral("failed (unit %1, exit status %2: %3)").arg(event.unit).arg(event.status).arg(Printable(event.reason));
}

void Apply(Board &board, const LineEvent &event)
{
    // The tallies change before the port is looked up, so a Done or Failed event from a port with
    // no row still counts.
    if (event.kind == LineEventKind::Done)
        ++board.done;
    else if (event.kind == LineEventKind::Failed)
        ++board.failed;
    else if (event.kind == LineEventKind::Reserved)
        board.lastValues = event.values;
    const auto port = std::find_if(board.ports.begin(), board.ports.end(),
                                   [&event](const BoardPort &p) { return p.key == event.port; });
    const bool waits = event.kind == LineEventKind::DatabaseWaiting;
    if (event.kind == LineEventKind::DatabaseWaiting || event.kind == LineEventKind::DatabaseBack) {
        // A database event that names no known port belongs to the whole run and only sets or
        // clears the totals flag.
        if (port == board.ports.end()) {
            board.runWaitsForDatabase = waits;
            return;
        }
        if (waits) {
            // Only the first wait saves the row, so a repeated DatabaseWaiting does not replace
            // the saved row with the waiting text.
            if (!port->beforeDatabase)
                port->beforeDatabase = port->state;
            port->state = UnitPrefix(event) + QStringLiteral("waiting for the database");
        } else if (port->beforeDatabase) {
            port->state = *port->beforeDatabase;
            port->beforeDatabase.reset();
        }
        return;
    }
    if (port == board.ports.end())
        return;
    if (const std::optional<QString> state = StateAfter(event)) {
        port->state = *state;
        // Any new row drops the saved one, so a later DatabaseBack cannot bring back a row that is
        // out of date.
        port->beforeDatabase.reset();
    }
}

QString CutToWidth(const QString &text, int width)
{
    if (text.size() <= width)
        return text;
    if (width <= 0)
        return {};
    // One character goes to the ellipsis: "starting" cut to width 5 becomes "star…". Non-empty
    // text at width 0 or below gives an empty string.
    return text.left(width - 1) + QChar(0x2026);
}

QStringList BoardLines(const Board &board, int width)
{
    qsizetype nameWidth = 0;
    for (const BoardPort &port : board.ports)
        nameWidth = qMax(nameWidth, port.shown.size());
    QStringList lines;
    for (const BoardPort &port : board.ports)
        lines << CutToWidth(port.shown.leftJustified(nameWidth + 2) + port.state, width);
    QString totals = QStringLiteral("done %1, failed %2").arg(board.done).arg(board.failed);
    if (!board.lastValues.isEmpty()) {
        QStringList last;
        for (const auto &[key, value] : board.lastValues)
            last << QStringLiteral("%1 %2").arg(key, Printable(value));
        // A board with 3 done, 1 failed and last values {k: v} gives "done 3, failed 1; last k v".
        totals += QStringLiteral("; last ") + last.join(QStringLiteral(", "));
    }
    if (board.runWaitsForDatabase)
        totals += QStringLiteral("; waiting for the database");
    lines << CutToWidth(totals, width);
    return lines;
}
