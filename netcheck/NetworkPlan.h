#pragma once

#include "protocol/Report.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// The network check after a write: which way the bench reaches the unit at its new settings.

// How long the check waits for the connection by default, and as long again for the data.
inline constexpr int DefaultNetworkCheckMs = 10000;
// A unit whose network side is still coming up is asked again this often...
inline constexpr int networkRetryMs = 250;
// ...and a UDP probe that may have been lost is sent again this often.
inline constexpr int udpResendMs = 1000;

// An IPv4 address in host byte order.
using Ipv4 = quint32;

// One address of this machine with its mask.
struct LocalAddress {
    Ipv4 address = 0;
    Ipv4 mask = 0;
};

enum class NetworkMode {
    TcpServer, // the bench connects to converter_ip:local_port
    TcpClient, // the unit connects to server_ip:server_port, where the bench listens
    Udp,       // datagrams between server_ip:server_port and converter_ip:local_port
};

struct NetworkPlan {
    NetworkMode mode = NetworkMode::TcpServer;
    Ipv4 unitAddress = 0;
    quint16 unitPort = 0;
    Ipv4 unitMask = 0;
    Ipv4 benchAddress = 0; // TcpClient and Udp: the address the bench listens at
    quint16 benchPort = 0;
};

struct NetworkPlanOrRefusal {
    std::optional<NetworkPlan> plan;
    QString refusal; // why the check cannot run from this machine: nothing may be sent
};

// The check for a unit with these settings, for a machine with these addresses. Pure.
NetworkPlanOrRefusal PlanNetworkCheck(const protocol::ConverterReport &settings, const QList<LocalAddress> &local);

// Whether the address is one of this machine's (all of 127.0.0.0/8 is, on Linux).
bool IsLocalAddress(Ipv4 address, const QList<LocalAddress> &local);
// Whether some address of this machine is in the unit's subnet (by the unit's mask).
bool HasAddressInSubnet(const NetworkPlan &plan, const QList<LocalAddress> &local);

std::optional<Ipv4> ParseIpv4(const QString &text);
QString Ipv4Text(Ipv4 address);
