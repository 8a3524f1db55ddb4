/*
 * Checks a report against the settings table: which writable keys it lacks, and which keys occur
 * on more than one line of the raw report text.
 */
#include "ctl/ReportChecks.h"

#include "ctl/SettingKeys.h"

#include <array>

QStringList MissingSettingKeys(const protocol::ConverterReport &report)
{
    QStringList missing;
    for (const SettingKey &key : WritableKeys()) {
        if (report.find(key.field) == nullptr)
            missing << QLatin1String(key.name);
    }
    return missing;
}

QStringList RepeatedReportKeys(QStringView reportText)
{
    // Counts the parsed lines for each field, indexed by the field's number. The count needs the
    // raw text, since it measures lines rather than values.
    std::array<int, protocol::ReportFieldCount> lines{};
    for (const protocol::FieldUpdate &update : protocol::ParseReport(reportText))
        ++lines[size_t(update.field)];
    QStringList repeated;
    for (const SettingKey &key : SettingKeys()) {
        if (lines[size_t(key.field)] > 1)
            repeated << QLatin1String(key.name);
    }
    return repeated;
}
