/*
 * Builds each line the network check prints or journals from a plan, a step and a cause, and turns
 * the step times into one-line JSON. NetworkStepText names a step; NetworkStepDoneLine,
 * NetworkFailureReason and NetworkCauseText wrap that name or add the likely meaning of a failure.
 * Endpoint and Seconds format addresses and waits the same way for all of them. The functions keep
 * no state and send nothing.
 */
#include "netcheck/NetworkTexts.h"

#include "netcheck/NetworkProbe.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString Endpoint(Ipv4 address, quint16 port)
{
    return Ipv4Text(address) + QLatin1Char(':') + QString::number(port);
}

// Milliseconds as seconds with no trailing zeros: 10000 gives "10" and 2500 gives "2.5".
QString Seconds(int ms)
{
    return QString::number(ms / 1000.0);
}

} // namespace

QString NetworkModeText(NetworkMode mode)
{
    switch (mode) {
    case NetworkMode::TcpServer: return QStringLiteral("TCP server");
    case NetworkMode::TcpClient: return QStringLiteral("TCP client");
    case NetworkMode::Udp: return QStringLiteral("UDP");
    }
    // Reached only by a value outside the enum, which yields the empty text.
    return {};
}

QString NetworkStepText(const NetworkPlan &plan, NetworkStep step)
{
    switch (step) {
    case NetworkStep::Connection:
        // In TcpClient the unit connects out, so the text names only the unit's address and the
        // bench endpoint it connects to. Every other mode names the unit's own endpoint.
        if (plan.mode == NetworkMode::TcpClient)
            return QStringLiteral("TCP connection from %1 to %2")
                .arg(Ipv4Text(plan.unitAddress), Endpoint(plan.benchAddress, plan.benchPort));
        return QStringLiteral("TCP connection to %1").arg(Endpoint(plan.unitAddress, plan.unitPort));
    case NetworkStep::NetworkToSerial: return QStringLiteral("%1 bytes network -> serial").arg(networkProbeSize);
    case NetworkStep::SerialToNetwork: return QStringLiteral("%1 bytes serial -> network").arg(networkProbeSize);
    }
    return {};
}

QString NetworkStepDoneLine(const NetworkPlan &plan, NetworkStep step, qint64 ms)
{
    return QStringLiteral("network: %1 in %2 ms").arg(NetworkStepText(plan, step)).arg(ms);
}

QString NetworkCauseText(const NetworkPlan &plan, NetworkStep step, NetworkCause cause, int timeoutMs,
                         qsizetype received, const QString &detail)
{
    const QString unit = Endpoint(plan.unitAddress, plan.unitPort);
    switch (cause) {
    case NetworkCause::Refused:
        return QStringLiteral("connection refused: nothing listens at %1 (is the unit's network side up, with "
                              "protocol TCP and client mode off?)")
            .arg(unit);
    case NetworkCause::NoRoute:
        return QStringLiteral("no route to %1: does this machine have an address in the unit's subnet?")
            .arg(Ipv4Text(plan.unitAddress));
    case NetworkCause::Timeout:
        // A client-mode timeout means no connection reached the bench, so the message names the
        // bench endpoint instead of the unit's.
        if (plan.mode == NetworkMode::TcpClient)
            return QStringLiteral("timeout: the unit did not connect to %1 within %2 s (is its Ethernet port "
                                  "cabled to this machine's network?)")
                .arg(Endpoint(plan.benchAddress, plan.benchPort), Seconds(timeoutMs));
        return QStringLiteral("timeout: %1 did not answer within %2 s (is the unit's Ethernet port cabled to "
                              "this machine's network?)")
            .arg(unit, Seconds(timeoutMs));
    case NetworkCause::NotReceived: {
        // A probe sent from network to serial is awaited on the serial line, and the other
        // direction's probe is awaited on the network.
        const QString where = step == NetworkStep::NetworkToSerial ? QStringLiteral("on the serial line")
                                                                   : QStringLiteral("on the network");
        if (received == 0)
            return QStringLiteral("probe not received: nothing came %1 within %2 s").arg(where, Seconds(timeoutMs));
        // Bytes that came but were not the probe point to a mismatch in line settings. With 5 such
        // bytes on the serial line and a 10000 ms wait, this reads "5 other bytes came on the
        // serial line within 10 s".
        return QStringLiteral("probe not received: %1 other bytes came %2 within %3 s (another speed or parity?)")
            .arg(received)
            .arg(where, Seconds(timeoutMs));
    }
    case NetworkCause::Closed: return QStringLiteral("the unit closed the connection");
    case NetworkCause::BenchSocket:
        return QStringLiteral("this machine cannot open its socket at %1: %2")
            .arg(Endpoint(plan.benchAddress, plan.benchPort), detail);
    }
    return {};
}

QString NetworkFailureReason(const NetworkPlan &plan, NetworkStep step, const QString &cause)
{
    // Joins the step's name and the cause text, as in "16 bytes network -> serial failed: probe
    // not received: ...".
    return QStringLiteral("%1 failed: %2").arg(NetworkStepText(plan, step), cause);
}

QString NetworkSubnetWarning(const NetworkPlan &plan)
{
    return QStringLiteral("warning: no address of this machine is in the unit's subnet (%1, mask %2); the network "
                          "check will likely fail")
        .arg(Ipv4Text(plan.unitAddress), Ipv4Text(plan.unitMask));
}

QString NetworkCheckFailedText()
{
    return QStringLiteral("the unit did not pass the network check");
}

QString NetworkCheckStateText()
{
    // Reuses NetworkCheckFailedText so that the state line and the exit status's meaning use the
    // same words.
    return QStringLiteral("The converter has its new settings and answered at them on the serial line; %1.")
        .arg(NetworkCheckFailedText());
}

QString NetworkCheckUnfinishedText()
{
    return QStringLiteral("The converter has its new settings and answered at them on the serial line; the network "
                          "check did not finish.");
}

QByteArray NetworkJson(const NetworkTimes &times)
{
    QJsonObject object{{QStringLiteral("mode"), NetworkModeText(times.mode)}};
    // Only steps that ran get a key. A TCP server check that stopped after a 12 ms connection
    // writes {"mode":"TCP server","connection_ms":12}.
    if (times.connectionMs)
        object.insert(QStringLiteral("connection_ms"), *times.connectionMs);
    if (times.toSerialMs)
        object.insert(QStringLiteral("network_to_serial_ms"), *times.toSerialMs);
    if (times.toNetworkMs)
        object.insert(QStringLiteral("serial_to_network_ms"), *times.toNetworkMs);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
