#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// provision's live view: what a port's message says of its state, for the one line per port
// that a terminal shows in place of the messages that tell it. Pure.
struct PortState {
    QString text;      // "waiting for a unit", "writing 7 of 12", "done (unit 17, 10.0.0.19, ...)"
    qint64 unit = 0;   // the unit a reservation or an outcome names; 0 otherwise
    QStringList values; // a reservation's values, in the order of its sequences
    enum class Outcome { None, Done, Failed } outcome = Outcome::None;
};

// Nothing for a message that is not a state (a warning, a change, a problem): it is shown as
// a message. `lastMessage` is the port's last other message, the reason a failure gives.
std::optional<PortState> PortStateOf(const QString &message, const QString &lastMessage);

// The live view's lines: one per port ("COM5  writing 7 of 12"), then the totals.
struct BoardTotals {
    int done = 0;
    int failed = 0;
    QStringList keys;   // the sequences' keys
    QStringList values; // each one's last value handed out; empty when none yet
    bool waitingForDatabase = false;
};
QStringList BoardLines(const QStringList &ports, const QStringList &states, const BoardTotals &totals);
