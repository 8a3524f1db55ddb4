#pragma once

#include "ctl/core/WritePlan.h"

#include <QString>

// Adds the keys of a JSON settings file (read --json's form; "-" is standard input) to
// `input`, or one problem when it cannot be read.
void AddSettingsFile(SettingsInput &input, const QString &path);
