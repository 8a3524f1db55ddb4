#pragma once

#include <QList>
#include <QString>
#include <QStringView>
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
};

struct FieldUpdate {
    ReportField field;
    QString value;        // text to set or entry text to select
    bool checked = false; // ClientMode only
    friend bool operator==(const FieldUpdate &, const FieldUpdate &) = default;
};

// One line (without its LF): the update it makes, if any.
std::optional<FieldUpdate> ParseReportLine(QStringView line);

// The whole text, split on LF; heads of 0 or 1 character are skipped and text after the
// last LF is not parsed. Updates come in line order; apply them in that order.
// Linear in the size of the text.
QList<FieldUpdate> ParseReport(QStringView text);

} // namespace protocol
