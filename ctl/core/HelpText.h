#pragma once

#include <QString>

// The synopsis, as the usage error and --help begin.
QString UsageText();
// The whole --help text: its options from the option table, its keys from the settings table.
QString HelpText();
