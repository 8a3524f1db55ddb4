#pragma once

#include "protocol/CodeTables.h"

#include <string_view>

// The converter's settings as they leave the factory: the settings fields' texts when the window
// opens, and what Restore puts back. Choices are entry texts of the code tables.
namespace protocol {

struct FactorySettings {
    std::string_view converterIp;
    std::string_view gateway;
    std::string_view subnetMask;
    std::string_view localPort;
    std::string_view protocol; // protocolTable
    std::string_view mac;
    std::string_view speed; // speedTable; also the host link's first speed
    std::string_view parity; // parityTable; also the host link's first parity
    std::string_view resetMinutes;
    std::string_view serverIp;
    std::string_view serverPort;
    bool clientMode;
};

inline constexpr FactorySettings factorySettings{
    .converterIp = "192.168.1.3",
    .gateway = "192.168.1.0",
    .subnetMask = "255.255.255.0",
    .localPort = "8080",
    .protocol = "TCP",
    .mac = "12-11-02-23-28-08",
    .speed = "9600",
    .parity = "None",
    .resetMinutes = "4320",
    .serverIp = "192.168.1.8",
    .serverPort = "8080",
    .clientMode = false,
};

static_assert(HasEntryWithText(protocolTable, factorySettings.protocol));
static_assert(HasEntryWithText(speedTable, factorySettings.speed));
static_assert(HasEntryWithText(parityTable, factorySettings.parity));

} // namespace protocol
