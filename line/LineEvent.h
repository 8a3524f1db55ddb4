#pragma once

#include "journal/JournalLines.h"
#include "netcheck/NetworkTexts.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// What the line reports of a port's state, as a value: front ends (the live view, the event
// stream, a window) draw these and never read the line's messages back.
enum class LineEventKind {
    Waiting,         // for a unit
    Connected,       // a unit answers: deviceId
    Reserved,        // unit, values
    Writing,         // sent of total frames
    Restarting,      // waited of timeout seconds
    Verifying,       // the read-back
    CheckingNetwork, // step
    Done,            // unit, values (as read back), after, network when checked
    Failed,          // unit, status, reason, reset
    Gone,            // the finished or failed unit was taken off
    PassedOver,      // a unit done already, not written again: unit
    DatabaseWaiting, // the journal's database does not answer; the port's unit waits for it
    DatabaseBack,
    PortLost,        // reason
    PortBack,
};

struct LineEvent {
    LineEventKind kind = LineEventKind::Waiting;
    QDateTime time;
    QString bench;
    QString port;   // as the journal names it; empty for the whole run
    QString byPath; // its /dev/serial/by-path name, when it has one
    qint64 unit = 0; // 0 when not known
    QString deviceId;
    KeyTexts values; // Reserved: the unit's own values; Done: the same keys as read back
    int sent = 0;    // Writing: frames sent...
    int total = 0;   // ...of this many
    int waitedSeconds = 0;  // Restarting
    int timeoutSeconds = 0;
    QString step;    // CheckingNetwork: "TCP connection to ...", PortLost: why
    QJsonObject after;                  // Done: the read-back, as read --json gives it
    std::optional<NetworkTimes> network; // Done: the network check's figures, when it ran
    int status = 0;  // Failed: the exit status it stands for
    QString reason;  // Failed: why, and the converter's state
    bool reset = false; // Failed: whether RESET went out
};

// "waiting", "checking-network", ...: the event's name in the stream.
QString LineEventName(LineEventKind kind);

// "10.0.0.19, 02-00-00-00-00-12": a unit's values as the operator reads them, escaped.
QString ValuesText(const KeyTexts &values);

// A line of text for the operator, separate from the states: a change, a warning, a refusal.
struct LineMessage {
    enum class Kind {
        Note,    // what a port or the run has to say
        State,   // says in words what an event says: a view that draws the events leaves it out
        Step,    // a long wait's progress ("Waiting for the restart ...: 3 s"): the same
        Journal, // what the journal could not hold or read: never left out
        Record,  // a journal line the journal could not hold, to be copied by hand as it is
    };
    Kind kind = Kind::Note;
    QString port; // as events name it; empty for the run's own
    QString text;
};

// Where the line reports. Called from every port's thread: a sink keeps its own order.
class LineSink
{
public:
    virtual ~LineSink() = default;
    virtual void event(const LineEvent &event) = 0;
    virtual void message(const LineMessage &message) = 0;
};
