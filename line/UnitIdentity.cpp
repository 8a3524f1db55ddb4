/*
 * Decides from reports alone whether the unit on a line is the one already written, and whether a
 * report can start a unit; each function only reads its arguments.
 */
#include "line/UnitIdentity.h"

#include "converter/ReportChecks.h"
#include "converter/WritePlan.h"

bool ShowsValues(const protocol::ConverterReport &report, const protocol::ConverterReport &values)
{
    return Differences(values, report).isEmpty();
}

bool IsSameUnit(const protocol::ConverterReport &report, const QString &deviceId,
                const protocol::ConverterReport &values)
{
    // A report without a device id never counts as the same unit, even when all the other values
    // match.
    return report.find(protocol::ReportField::DeviceId) != nullptr && DeviceIdOf(report) == deviceId
           && ShowsValues(report, values);
}

QStringList UnitReportProblems(const protocol::ConverterReport &report)
{
    QStringList problems;
    for (const QString &key : MissingSettingKeys(report))
        problems << QStringLiteral("%1: not in the report").arg(key);
    if (report.find(protocol::ReportField::DeviceId) == nullptr)
        problems << QStringLiteral("device_id: not in the report");
    // Missing fields are listed first, then the value problems.
    return problems + ReportedValueProblems(report);
}
