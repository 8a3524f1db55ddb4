/*
 * Checks a converter report against the settings table: which writable settings it lacks, which
 * fields more than one report line gives, and its device id. Results keep the table's order.
 */
#include "converter/ReportChecks.h"

#include "protocol/SettingsTable.h"

#include <array>

QStringList MissingSettingKeys(const protocol::ConverterReport &report)
{
    QStringList missing;
    for (const protocol::Setting &key : protocol::WritableSettings()) {
        if (report.find(key.field) == nullptr)
            missing << QLatin1String(key.name);
    }
    return missing;
}

QStringList RepeatedReportKeys(QStringView reportText)
{
    // One zero-started count per report field; a field given on two lines ends at 2.
    std::array<int, protocol::ReportFieldCount> lines{};
    for (const protocol::FieldUpdate &update : protocol::ParseReport(reportText))
        ++lines[size_t(update.field)];
    QStringList repeated;
    for (const protocol::Setting &key : protocol::Settings()) {
        if (lines[size_t(key.field)] > 1)
            repeated << QLatin1String(key.name);
    }
    return repeated;
}

QString DeviceIdOf(const protocol::ConverterReport &report)
{
    const protocol::FieldUpdate *id = report.find(protocol::ReportField::DeviceId);
    return id != nullptr ? id->value : QString();
}
