#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The converter's configuration report: lines of key, colon, value.
namespace protocol {

enum class ReportField {
    ConverterIp, // mcuIP text
    Gateway,     // GateIP text
    SubnetMask,  // mcuZWYM text
    Mac,         // mcuMAC text
    Protocol,    // protocal: select the entry with this text
    BaudRate,    // UserBtl: select the entry with this text (already cut at "bps")
    Parity,      // JiaoYan: select the entry with this text
    LocalPort,   // LocalPort text
    ServerIp,    // ServerIP text
    ServerPort,  // ServerPort text
    ClientMode,  // EnableServer: checked
    ResetTime,   // RstTime text
    // What the converter tells about itself; no control of the form shows these.
    DeviceId,    // "Device ID"
    Debug,       // "Debug"
    ServerIp2,   // "Server IP2": the second server, which the form does not set
};
constexpr int ReportFieldCount = int(ReportField::ServerIp2) + 1;

// True for the fields a Send writes and the form shows.
constexpr bool IsFormField(ReportField field)
{
    return field < ReportField::DeviceId;
}

struct FieldUpdate {
    ReportField field;
    QString value;        // text to set or entry text to select
    bool checked = false; // ClientMode only
    friend bool operator==(const FieldUpdate &, const FieldUpdate &) = default;
};

// One line (without its LF): the update it makes to the form, if any.
std::optional<FieldUpdate> ParseReportLine(QStringView line);

// The whole text, split on LF; heads of 0 or 1 character are skipped and text after the
// last LF is not parsed. Updates of the form's fields come in line order; apply them in that
// order. Linear in the size of the text.
QList<FieldUpdate> ParseReport(QStringView text);

// What a report says, field by field, the later line winning; the read-only fields included.
class ConverterReport
{
public:
    void apply(const FieldUpdate &update);
    // Null when no line named the field.
    const FieldUpdate *find(ReportField field) const;
    bool isEmpty() const;

private:
    std::array<std::optional<FieldUpdate>, ReportFieldCount> fields_;
};

// The same line rules as ParseReport, for every field the report names.
ConverterReport ReadReport(QStringView text);

} // namespace protocol
