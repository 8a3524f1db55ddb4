#include "ctl/SettingKeys.h"

#include <array>

namespace {

using protocol::ReportField;

constexpr std::array<SettingKey, 15> Keys{{
    {"converter_ip", ReportField::ConverterIp, ValueKind::Address, true},
    {"gateway", ReportField::Gateway, ValueKind::Address, true},
    {"subnet_mask", ReportField::SubnetMask, ValueKind::Address, true},
    {"local_port", ReportField::LocalPort, ValueKind::Number, true},
    {"protocol", ReportField::Protocol, ValueKind::Protocol, true},
    {"mac", ReportField::Mac, ValueKind::Mac, true},
    {"baud_rate", ReportField::BaudRate, ValueKind::Speed, true},
    {"parity", ReportField::Parity, ValueKind::Parity, true},
    {"reset_minutes", ReportField::ResetTime, ValueKind::Number, true},
    {"server_ip", ReportField::ServerIp, ValueKind::Address, true},
    {"server_port", ReportField::ServerPort, ValueKind::Number, true},
    {"client_mode", ReportField::ClientMode, ValueKind::Flag, true},
    {"device_id", ReportField::DeviceId, ValueKind::Text, false},
    {"debug", ReportField::Debug, ValueKind::Text, false},
    {"server_ip2", ReportField::ServerIp2, ValueKind::Text, false},
}};
constexpr size_t WritableCount = 12;

static_assert(Keys.size() == size_t(protocol::ReportFieldCount), "one key per report field");

} // namespace

std::span<const SettingKey> SettingKeys()
{
    return Keys;
}

std::span<const SettingKey> WritableKeys()
{
    return std::span<const SettingKey>(Keys).first(WritableCount);
}

const SettingKey *FindKey(const QString &name)
{
    for (const SettingKey &key : Keys) {
        if (name == QLatin1String(key.name))
            return &key;
    }
    return nullptr;
}

const SettingKey &KeyOf(protocol::ReportField field)
{
    for (const SettingKey &key : Keys) {
        if (key.field == field)
            return key;
    }
    Q_UNREACHABLE();
}

QStringList KeyNames()
{
    QStringList names;
    for (const SettingKey &key : Keys)
        names << QLatin1String(key.name);
    return names;
}
