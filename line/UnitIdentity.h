#pragma once

#include "converter/ReportChecks.h"
#include "protocol/Report.h"
#include "serial/HostSettings.h"

#include <QString>
#include <QStringList>

// How provision tells units apart. The device id alone cannot: it may be a number set at the
// factory and shared by many units, and fresh units may all carry the factory MAC. A unit is
// known by what it reports: the values written to it, and its device id. Pure.

// Whether `report` gives each writable value of `values` (compared as the bytes of its frame).
bool ShowsValues(const protocol::ConverterReport &report, const protocol::ConverterReport &values);

// Whether `report` comes from the unit that has `deviceId` and reported `values`.
bool IsSameUnit(const protocol::ConverterReport &report, const QString &deviceId,
                const protocol::ConverterReport &values);

// Why a whole report may not start a unit: a field it lacks, or a value that the checks of a
// given value refuse (named). Empty: it may.
QStringList UnitReportProblems(const protocol::ConverterReport &report);

// A unit that a line has written and that may still be on it: while it reports what it
// reported last under its device id, it is that unit, and it is not taken for a new one.
struct UnitOnLine {
    QString deviceId;
    protocol::ConverterReport shows;
    HostSettings at; // where it answers: after a restart, at its new speed and parity
};
