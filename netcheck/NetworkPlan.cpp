/*
 * Decides, from the unit's reported settings and this machine's addresses, how the network check
 * will reach the unit, or refuses the check with a message for the operator. PlanNetworkCheck
 * reads each field through TextOf, parses addresses with ParseIpv4 and ports with ParsePort, and
 * then picks the mode. IsLocalAddress and HasAddressInSubnet compare an address or a plan with the
 * local address list, and Ipv4Text turns an address back into dotted text. Nothing here keeps
 * state.
 */
#include "netcheck/NetworkPlan.h"

#include "protocol/Ipv4Text.h"

namespace {

constexpr Ipv4 loopbackNet = 0x7f000000;
constexpr Ipv4 loopbackMask = 0xff000000;

// A field the report lacks reads as the empty text, which ParsePort rejects.
QString TextOf(const protocol::ConverterReport &settings, protocol::ReportField field)
{
    const protocol::FieldUpdate *found = settings.find(field);
    return found == nullptr ? QString() : found->value;
}

// Accepts 1 to 65535 after trimming: " 8080 " gives 8080, while "0", "70000" or text that is not a
// number give nothing, so a port of 0 refuses the check.
std::optional<quint16> ParsePort(const QString &text)
{
    bool ok = false;
    const uint port = text.trimmed().toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

} // namespace

std::optional<Ipv4> ParseIpv4(const QString &text)
{
    const std::optional<QByteArray> bytes = protocol::IpToLong(text);
    if (!bytes || bytes->size() != 4)
        return std::nullopt;
    // Packs the four bytes with the first one highest: 10, 0, 0, 19 gives 0x0A000013.
    Ipv4 address = 0;
    for (const char byte : *bytes)
        address = (address << 8) | quint8(byte);
    return address;
}

QString Ipv4Text(Ipv4 address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xff)
        .arg((address >> 8) & 0xff)
        .arg(address & 0xff);
}

bool IsLocalAddress(Ipv4 address, const QList<LocalAddress> &local)
{
    if ((address & loopbackMask) == loopbackNet)
        return true;
    for (const LocalAddress &own : local) {
        if (own.address == address)
            return true;
    }
    return false;
}

bool HasAddressInSubnet(const NetworkPlan &plan, const QList<LocalAddress> &local)
{
    // Loopback is all this machine: a unit there is always reachable.
    if ((plan.unitAddress & loopbackMask) == loopbackNet)
        return true;
    for (const LocalAddress &own : local) {
        if ((own.address & plan.unitMask) == (plan.unitAddress & plan.unitMask))
            return true;
    }
    return false;
}

NetworkPlanOrRefusal PlanNetworkCheck(const protocol::ConverterReport &settings, const QList<LocalAddress> &local)
{
    using protocol::ReportField;
    const std::optional<Ipv4> unit = ParseIpv4(TextOf(settings, ReportField::ConverterIp));
    const std::optional<Ipv4> mask = ParseIpv4(TextOf(settings, ReportField::SubnetMask));
    const std::optional<quint16> unitPort = ParsePort(TextOf(settings, ReportField::LocalPort));
    if (!unit || !mask || !unitPort)
        return {std::nullopt, QStringLiteral("--check-network: the unit's converter_ip, subnet_mask or local_port "
                                             "is not known, so there is nothing to check against")};
    NetworkPlan plan;
    plan.unitAddress = *unit;
    plan.unitMask = *mask;
    plan.unitPort = *unitPort;

    const QString protocolText = TextOf(settings, ReportField::Protocol);
    const protocol::FieldUpdate *client = settings.find(ReportField::ClientMode);
    // Only the exact text TCP, with ClientMode absent or unchecked, makes the unit a server. The
    // bench then connects to the unit and needs no server fields.
    if (protocolText == QLatin1String("TCP") && (client == nullptr || !client->checked)) {
        plan.mode = NetworkMode::TcpServer;
        return {plan, {}};
    }
    // TCP with client mode checked is TcpClient. Any other protocol text, the empty one included,
    // is taken as Udp.
    plan.mode = protocolText == QLatin1String("TCP") ? NetworkMode::TcpClient : NetworkMode::Udp;
    const QString serverText = TextOf(settings, ReportField::ServerIp);
    const std::optional<Ipv4> server = ParseIpv4(serverText);
    const std::optional<quint16> serverPort = ParsePort(TextOf(settings, ReportField::ServerPort));
    if (!server || !serverPort)
        return {std::nullopt, QStringLiteral("--check-network: the unit's server_ip or server_port is not known")};
    const QString how = plan.mode == NetworkMode::TcpClient ? QStringLiteral("connects as a TCP client")
                                                            : QStringLiteral("sends its UDP data");
    // In both remaining modes the bench must listen at server_ip, so that address has to be one of
    // this machine's or a loopback one.
    if (!IsLocalAddress(*server, local))
        return {std::nullopt,
                QStringLiteral("--check-network: the unit %1 to server_ip %2, which is not an address of this "
                               "machine; for the check this machine must be the unit's server")
                    .arg(how, serverText.trimmed())};
    plan.benchAddress = *server;
    plan.benchPort = *serverPort;
    return {plan, {}};
}
