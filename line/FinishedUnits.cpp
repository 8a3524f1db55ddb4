/*
 * Tells whether a unit seen on the line is one that a journal already records as done. It rebuilds
 * each done line's after values as a report and compares them with the unit's own report and
 * device id.
 */
#include "line/FinishedUnits.h"

#include "converter/ReportChecks.h"
#include "converter/ReportOutput.h"
#include "line/UnitIdentity.h"
#include "protocol/SettingValues.h"
#include "protocol/SettingsTable.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <functional>

protocol::ConverterReport ReportOfJsonObject(const QJsonObject &object)
{
    protocol::ConverterReport report;
    // Walks the settings table rather than the object, so unknown keys are ignored and a refused
    // value is skipped without failing the report.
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
    QList<qsizetype> candidates;
    // A compact journal indexes its done lines by uppercased MAC. The report's MAC is found by
    // rendering the report as its JSON line, and the indexes are sorted in descending order so the
    // latest comes first.
    if (journal.compact) {
        // Only a done line with the report's MAC can give all its values.
        const QJsonObject reported = QJsonDocument::fromJson(ReportJsonLine(report)).object();
        candidates = journal.doneByMac.values(reported.value(QLatin1String("mac")).toString().toUpper());
        std::sort(candidates.begin(), candidates.end(), std::greater<>());
    } else {
        for (qsizetype i = journal.entries.size() - 1; i >= 0; --i)
            candidates << i;
    }
    for (const qsizetype i : std::as_const(candidates)) {
        const JournalEntry &entry = journal.entries.at(i);
        if (entry.event != QLatin1String("done"))
            continue;
        const QJsonObject afterObject = journal.compact ? QJsonDocument::fromJson(journal.doneAfters.value(i)).object()
                                                        : entry.object.value(QLatin1String("after")).toObject();
        const protocol::ConverterReport after = ReportOfJsonObject(afterObject);
        // A done line whose after object lacks any setting cannot identify the unit, so it is
        // passed over.
        if (!MissingSettingKeys(after).isEmpty())
            continue;
        const QJsonValue doneId = entry.object.value(QLatin1String("device_id"));
        // The done line's own device_id string wins; without one, the id is derived from the after
        // values.
        const QString deviceId = doneId.isString() ? doneId.toString() : DeviceIdOf(after);
        if (IsSameUnit(report, deviceId, after))
            return FinishedUnit{entry.unit, deviceId};
    }
    return std::nullopt;
}
