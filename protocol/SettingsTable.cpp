/*
 * Holds the single table of setting rows and answers every lookup from it. Each writable row
 * carries a lambda that turns a FieldUpdate into its frame, and list-valued rows first map the
 * shown text to a code; read-only rows carry none. Static asserts enforce the table's shape: one
 * row per report field, writable rows first and agreeing with IsFormField, and no field or key
 * twice. They also require that only rows with a next value count up, and that each factory list
 * text is an entry of its table. The public functions scan or slice this array, so row order is
 * the order callers see.
 */
#include "protocol/SettingsTable.h"

#include "protocol/CodeTables.h"

#include <algorithm>
#include <array>

namespace protocol {

namespace {

// The code of a list entry's text, or -1, which no code byte holds and the encoders refuse.
template <typename Table> int CodeOrNone(const Table &table, const QString &text)
{
    return CodeOfExactText(table, text).value_or(-1);
}

// Each writable row is one sender of the window's Send, named in the comment above it: it
// builds the frame from what the field shows, or the refusal the window shows instead.
constexpr std::array<Setting, 15> table{{
    // SendConverterIp
    {"converter_ip", ReportField::ConverterIp, ValueKind::Address, true,
        [](const FieldUpdate &v) { return ConverterIpFrame(v.value); }, "192.168.1.3", false, Counting::Up},
    // SendGateway
    {"gateway", ReportField::Gateway, ValueKind::Address, true,
        [](const FieldUpdate &v) { return GatewayFrame(v.value); }, "192.168.1.0", false, Counting::Up},
    // SendSubnetMask
    {"subnet_mask", ReportField::SubnetMask, ValueKind::Address, true,
        [](const FieldUpdate &v) { return SubnetMaskFrame(v.value); }, "255.255.255.0", false, Counting::None},
    // SendLocalPort: the first of the converter's local ports, SETLPORTA
    {"local_port", ReportField::LocalPort, ValueKind::Number, true,
        [](const FieldUpdate &v) { return LocalPortFrame(1, v.value); }, "8080", false, Counting::Up},
    // SendProtocol
    {"protocol", ReportField::Protocol, ValueKind::Protocol, true,
        [](const FieldUpdate &v) { return ProtocolFrame(CodeOrNone(protocolTable, v.value)); }, "TCP", false,
        Counting::None},
    // SendMac
    {"mac", ReportField::Mac, ValueKind::Mac, true, [](const FieldUpdate &v) { return MacFrame(v.value); },
        "12-11-02-23-28-08", false, Counting::Up},
    // SendBaudRate: also the host link's first speed and parity
    {"baud_rate", ReportField::BaudRate, ValueKind::Speed, true,
        [](const FieldUpdate &v) { return BaudRateFrame(CodeOrNone(speedTable, v.value)); }, "9600", false,
        Counting::None},
    // SendParity
    {"parity", ReportField::Parity, ValueKind::Parity, true,
        [](const FieldUpdate &v) { return ParityFrame(CodeOrNone(parityTable, v.value)); }, "None", false,
        Counting::None},
    // SendResetInterval
    {"reset_minutes", ReportField::ResetTime, ValueKind::Number, true,
        [](const FieldUpdate &v) { return ResetIntervalFrame(v.value); }, "4320", false, Counting::None},
    // SendServerIp
    {"server_ip", ReportField::ServerIp, ValueKind::Address, true,
        [](const FieldUpdate &v) { return ServerIpFrame(v.value); }, "192.168.1.8", false, Counting::Up},
    // SendServerPort
    {"server_port", ReportField::ServerPort, ValueKind::Number, true,
        [](const FieldUpdate &v) { return ServerPortFrame(v.value); }, "8080", false, Counting::Up},
    // SendClientMode
    {"client_mode", ReportField::ClientMode, ValueKind::Flag, true,
        [](const FieldUpdate &v) { return ClientModeFrame(v.checked ? 1 : 0); }, "", false, Counting::None},
    {"device_id", ReportField::DeviceId, ValueKind::Text, false, nullptr, "", false, Counting::None},
    {"debug", ReportField::Debug, ValueKind::Text, false, nullptr, "", false, Counting::None},
    {"server_ip2", ReportField::ServerIp2, ValueKind::Text, false, nullptr, "", false, Counting::None},
}};
// Must equal the number of writable rows, because IsWellFormed requires row i to be writable
// exactly when i < 12.
constexpr std::size_t writableCount = 12;

constexpr bool IsWellFormed()
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Position decides writability, and it must also agree with IsFormField, so a form field
        // cannot sit among the read-only rows.
        if (table[i].writable != (i < writableCount) || table[i].writable != IsFormField(table[i].field))
            return false;
        for (std::size_t j = i + 1; j < table.size(); ++j) {
            // string_view compares the key text, not the pointers.
            if (table[i].field == table[j].field || std::string_view(table[i].name) == table[j].name)
                return false;
        }
    }
    return true;
}

constexpr std::size_t RowOf(ReportField field)
{
    std::size_t row = 0;
    while (row < table.size() && table[row].field != field)
        ++row;
    // A field with no row gives table.size(), which would push beforeHostLinkFollows past
    // writableCount and fail its assert. Here baud_rate is row 6 and parity row 7, so Send writes
    // 8 rows before the host link follows.
    return row;
}

// The converter speaks at its new speed and parity once both rows are written.
constexpr std::size_t beforeHostLinkFollows = std::max(RowOf(ReportField::BaudRate), RowOf(ReportField::Parity)) + 1;

// Only writable addresses, MACs and numbers have a next value.
constexpr bool CountsOnlyWhatHasANextValue()
{
    for (const Setting &setting : table) {
        // Only Counting::Up is checked, so a countable row may still be None, as reset_minutes is.
        const bool countable = setting.writable
                               && (setting.kind == ValueKind::Address || setting.kind == ValueKind::Mac
                                   || setting.kind == ValueKind::Number);
        if (setting.counting == Counting::Up && !countable)
            return false;
    }
    return true;
}

constexpr std::string_view FactoryOf(ReportField field)
{
    for (const Setting &setting : table) {
        if (setting.field == field)
            return setting.factoryText;
    }
    return {};
}

// ReportFieldCount must be 15, so a new report field without a row stops the build.
static_assert(table.size() == std::size_t(ReportFieldCount), "one row per report field");
static_assert(IsWellFormed(), "the writable rows first, each field and key once");
static_assert(beforeHostLinkFollows <= writableCount, "the speed and parity rows are writable");
static_assert(CountsOnlyWhatHasANextValue(), "only writable addresses, MACs and numbers count up");
// A factory list text that is not an entry would make CodeOrNone give -1 when Send writes the
// factory value.
static_assert(HasEntryWithText(protocolTable, FactoryOf(ReportField::Protocol)));
static_assert(HasEntryWithText(speedTable, FactoryOf(ReportField::BaudRate)));
static_assert(HasEntryWithText(parityTable, FactoryOf(ReportField::Parity)));

} // namespace

std::span<const Setting> Settings()
{
    return table;
}

std::span<const Setting> WritableSettings()
{
    // Taking the first writableCount rows relies on the writable-first order that IsWellFormed
    // checks.
    return std::span<const Setting>(table).first(writableCount);
}

std::size_t SettingsBeforeHostLinkFollows()
{
    return beforeHostLinkFollows;
}

const Setting &SettingOf(ReportField field)
{
    for (const Setting &setting : table) {
        if (setting.field == field)
            return setting;
    }
    // The asserts prove each field has exactly one row, so the loop returns for any valid
    // enumerator.
    Q_UNREACHABLE();
}

const Setting *FindSetting(const QString &name)
{
    for (const Setting &setting : table) {
        // The match is exact and case-sensitive: "Gateway" finds nothing.
        if (name == QLatin1String(setting.name))
            return &setting;
    }
    return nullptr;
}

FrameOrRefusal SettingFrame(const Setting &setting, const FieldUpdate &value)
{
    // This check must come before the call, because read-only rows hold a null frame pointer.
    if (!setting.writable)
        return {QByteArray(), QStringLiteral("read-only")};
    return setting.frame(value);
}

FieldUpdate FactoryValue(ReportField field)
{
    const Setting &setting = SettingOf(field);
    return {field, TextOf(setting.factoryText), setting.factoryChecked};
}

QList<FieldUpdate> FactoryValues()
{
    QList<FieldUpdate> values;
    // Only the twelve writable rows are included, in Send's order.
    for (const Setting &setting : WritableSettings())
        values << FactoryValue(setting.field);
    return values;
}

QStringList SettingNames()
{
    QStringList names;
    for (const Setting &setting : Settings())
        names << QLatin1String(setting.name);
    return names;
}

} // namespace protocol
