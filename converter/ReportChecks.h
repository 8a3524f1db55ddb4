#pragma once

#include "protocol/Report.h"

#include <QStringList>
#include <QStringView>

// The keys of the twelve settings that the report does not give. Pure.
QStringList MissingSettingKeys(const protocol::ConverterReport &report);

// The report's device id; empty when it gives none. Pure.
QString DeviceIdOf(const protocol::ConverterReport &report);

// The keys that more than one line of the report gives (the last line wins). Pure.
QStringList RepeatedReportKeys(QStringView reportText);
