#pragma once

#include "journal/JournalLines.h"
#include "protocol/Report.h"

#include <QString>

#include <optional>

// The units a journal records as done, as provision recognises them on the line.
struct FinishedUnit {
    qint64 unit = 0;
    QString deviceId;
};

// The "done" unit whose device id and `after` values the report gives: that unit, finished
// already. The latest when several match; nothing for a unit no done line describes (a done
// line without a whole `after` object describes none). Pure.
std::optional<FinishedUnit> FinishedUnitReporting(const JournalContents &journal, const protocol::ConverterReport &report);

// A read --json object as a report: each key the settings table knows, with a value it takes.
protocol::ConverterReport ReportOfJsonObject(const QJsonObject &object);
