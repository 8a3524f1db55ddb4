/*
 * Finds the latest journal unit whose recorded settings identify the same converter as a given
 * report. ReportOfJsonObject rebuilds a report from a JSON object of settings.
 * FinishedUnitReporting uses it on each "done" entry's "after" object and hands the result to
 * IsSameUnit.
 */
#include "ctl/core/FinishedUnits.h"

#include "ctl/core/ReportChecks.h"
#include "ctl/core/UnitIdentity.h"
#include "protocol/SettingValues.h"
#include "protocol/SettingsTable.h"

#include <QJsonObject>

protocol::ConverterReport ReportOfJsonObject(const QJsonObject &object)
{
    protocol::ConverterReport report;
    // Only members named in the settings table are read. Absent members, and values that
    // ValueFromJson refuses, leave that setting unset in the report.
    for (const protocol::Setting &key : protocol::Settings()) {
        const auto member = object.constFind(QLatin1String(key.name));
        if (member == object.constEnd())
            continue;
        const protocol::ValueOrProblem value = protocol::ValueFromJson(key, *member);
        if (!value.refused())
            report.apply(value.value);
    }
    return report;
}

std::optional<FinishedUnit> FinishedUnitReporting(const JournalContents &journal, const protocol::ConverterReport &report)
{
    // The latest first: a unit written again is known by its latest values.
    for (qsizetype i = journal.entries.size() - 1; i >= 0; --i) {
        const JournalEntry &entry = journal.entries.at(i);
        if (entry.event != QLatin1String("done"))
            continue;
        const protocol::ConverterReport after = ReportOfJsonObject(entry.object.value(QLatin1String("after")).toObject());
        // An "after" object that lacks any setting key cannot identify a unit, so its line is
        // passed over.
        if (!MissingSettingKeys(after).isEmpty())
            continue;
        const QJsonValue doneId = entry.object.value(QLatin1String("device_id"));
        // The line's own device_id is used when it is a string. Otherwise the id is derived from
        // the "after" settings.
        const QString deviceId = doneId.isString() ? doneId.toString() : DeviceIdOf(after);
        if (IsSameUnit(report, deviceId, after))
            return FinishedUnit{entry.unit, deviceId};
    }
    return std::nullopt;
}
