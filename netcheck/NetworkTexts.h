#pragma once

#include "netcheck/NetworkPlan.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What the network check says on stderr and keeps in the journal. Pure.

enum class NetworkStep { Connection, NetworkToSerial, SerialToNetwork };

// Why a step failed, as far as the bench can tell.
enum class NetworkCause {
    Refused,     // nothing listens at the unit's address and port
    NoRoute,     // the system knows no way to the unit
    Timeout,     // no answer, or no connection from the unit, in time
    NotReceived, // the probe did not arrive in time
    Closed,      // the unit ended the connection
    BenchSocket, // this machine could not open its own socket
};

// What the steps took, in milliseconds; unset for a step that did not run.
struct NetworkTimes {
    NetworkMode mode = NetworkMode::TcpServer;
    std::optional<qint64> connectionMs;
    std::optional<qint64> toSerialMs;
    std::optional<qint64> toNetworkMs;
};

// "TCP server", "TCP client", "UDP": the unit's role.
QString NetworkModeText(NetworkMode mode);
// "TCP connection to 10.0.0.19:8080", "16 bytes network -> serial".
QString NetworkStepText(const NetworkPlan &plan, NetworkStep step);
// "network: TCP connection to 10.0.0.19:8080 in 12 ms"
QString NetworkStepDoneLine(const NetworkPlan &plan, NetworkStep step, qint64 ms);
// The cause in the operator's words, with what it likely means. `received` is how many bytes
// other than the probe came (NotReceived); `detail` the system's words (BenchSocket).
QString NetworkCauseText(const NetworkPlan &plan, NetworkStep step, NetworkCause cause, int timeoutMs,
                         qsizetype received = 0, const QString &detail = {});
// "network: 16 bytes serial -> network failed: probe not received ..." (the reason without
// its "network: " head goes to the journal).
QString NetworkFailureReason(const NetworkPlan &plan, NetworkStep step, const QString &cause);
QString NetworkSubnetWarning(const NetworkPlan &plan);
// The exit status's meaning.
QString NetworkCheckFailedText();
// The converter's state after a check that did not pass.
QString NetworkCheckStateText();
// ...and after one that was stopped, or lost its serial line, before it ended.
QString NetworkCheckUnfinishedText();
// The journal's "network" object, on one line.
QByteArray NetworkJson(const NetworkTimes &times);
