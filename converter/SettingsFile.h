#pragma once

#include "converter/WritePlan.h"

#include <QString>

#include <functional>

// Adds the keys of a JSON settings file (read --json's form; "-" is standard input) to
// `input`, or one problem when it cannot be read. A stop request ends a wait on standard input.
void AddSettingsFile(SettingsInput &input, const QString &path, const std::function<bool()> &stopRequested);
