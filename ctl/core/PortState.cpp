/*
 * Turns one progress message of a provisioning port into a short state for the live board, and
 * lays out that board. PortStateOf tries its patterns in a fixed order, and the first that matches
 * decides the state. An unrecognised message yields nothing. BoardLines pads the port names into
 * one column and adds a totals line.
 */
#include "ctl/core/PortState.h"

#include <QRegularExpression>

std::optional<PortState> PortStateOf(const QString &message, const QString &lastMessage)
{
    // The patterns are static, so they are compiled once. This pattern must match the whole
    // message, ending in ".", and its second capture is the optional parenthesised value list.
    static const QRegularExpression reserved(QStringLiteral(R"(^unit (\d+) \(device .*\) reserved(?: \((.*)\))?\.$)"));
    static const QRegularExpression done(QStringLiteral(R"(^unit (\d+) done(?: \(([^)]*)\))?)"));
    static const QRegularExpression failed(QStringLiteral(R"(^unit (\d+) failed)"));
    static const QRegularExpression sending(QStringLiteral(R"(^Sending (\d+) settings)"));
    static const QRegularExpression writing(QStringLiteral(R"(^writing (\d+) of (\d+)$)"));
    static const QRegularExpression restart(QStringLiteral(R"(^Waiting for the restart at .*: (\d+) s$)"));
    PortState state;
    // A new wait and a vanished unit both return the port to waiting.
    if (message.startsWith(QLatin1String("Waiting for a unit")) || message.startsWith(QLatin1String("The unit is gone"))) {
        state.text = QStringLiteral("waiting for a unit");
    } else if (const QRegularExpressionMatch reservedMatch = reserved.match(message); reservedMatch.hasMatch()) {
        state.unit = reservedMatch.captured(1).toLongLong();
        state.text = QStringLiteral("connected, unit %1").arg(state.unit);
        state.values = reservedMatch.captured(2).split(QStringLiteral(", "), Qt::SkipEmptyParts);
    } else if (const QRegularExpressionMatch sendingMatch = sending.match(message); sendingMatch.hasMatch()) {
        // "Sending 12 settings" shows "writing 0 of 12" before the first frame's own message
        // arrives.
        state.text = QStringLiteral("writing 0 of %1").arg(sendingMatch.captured(1));
    } else if (writing.match(message).hasMatch()) {
        state.text = message;
    } else if (const QRegularExpressionMatch restartMatch = restart.match(message); restartMatch.hasMatch()) {
        // "Waiting for the restart at COM5: 8 s" becomes "restarting 8 s".
        state.text = QStringLiteral("restarting %1 s").arg(restartMatch.captured(1));
    } else if (message.startsWith(QLatin1String("The converter answered at"))) {
        state.text = QStringLiteral("verifying");
    } else if (const QRegularExpressionMatch doneMatch = done.match(message); doneMatch.hasMatch()) {
        state.unit = doneMatch.captured(1).toLongLong();
        state.outcome = PortState::Outcome::Done;
        const QString values = doneMatch.captured(2);
        state.text = values.isEmpty() ? QStringLiteral("done (unit %1)").arg(state.unit)
                                      : QStringLiteral("done (unit %1, %2)").arg(state.unit).arg(values);
    } else if (const QRegularExpressionMatch failedMatch = failed.match(message); failedMatch.hasMatch()) {
        state.unit = failedMatch.captured(1).toLongLong();
        state.outcome = PortState::Outcome::Failed;
        // The reason is the port's last other message when there is one, otherwise the failure
        // message itself.
        state.text = QStringLiteral("failed (unit %1: %2)").arg(state.unit).arg(lastMessage.isEmpty() ? message : lastMessage);
    } else {
        return std::nullopt;
    }
    return state;
}

QStringList BoardLines(const QStringList &ports, const QStringList &states, const BoardTotals &totals)
{
    // With ports "COM5" and "COM12" the width is 5, so each name is padded to 7 characters before
    // its state. A missing state shows as empty through value(i).
    qsizetype width = 0;
    for (const QString &port : ports)
        width = qMax(width, port.size());
    QStringList lines;
    for (qsizetype i = 0; i < ports.size(); ++i)
        lines << ports[i].leftJustified(width + 2) + states.value(i);
    QStringList last;
    // Keys with no value yet are left out. The "; last" part appears only when at least one key
    // has a value.
    for (qsizetype i = 0; i < totals.keys.size(); ++i) {
        if (!totals.values.value(i).isEmpty())
            last << QStringLiteral("%1 %2").arg(totals.keys[i], totals.values[i]);
    }
    QString line = QStringLiteral("done %1, failed %2").arg(totals.done).arg(totals.failed);
    if (!last.isEmpty())
        line += QStringLiteral("; last ") + last.join(QStringLiteral(", "));
    if (totals.waitingForDatabase)
        line += QStringLiteral("; waiting for the database");
    lines << line;
    return lines;
}
