#pragma once

#include "ctl/cli/CommandLine.h"

#include <QString>

// The synopsis, as the usage error and --help begin.
QString UsageText();
// The whole --help text: its options from the option table, its keys from the settings table.
QString HelpText();
// One command's --help: its synopsis, what it does and its options, from the same texts and
// tables as HelpText().
QString CommandHelpText(Command command);
