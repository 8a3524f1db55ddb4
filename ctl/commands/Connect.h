#pragma once

#include "converter/ConverterSession.h"
#include "ctl/cli/CommandLine.h"
#include "protocol/Report.h"

#include <optional>

class Progress;

// Connects as the options say (start settings, detection) and tells on standard error what
// answered. The exit status when it fails (its message printed), nothing when connected.
std::optional<int> ConnectOrFail(ConverterSession &session, const CtlOptions &options, Progress &progress);

// Reads the converter's report. The exit status when it fails (message printed).
// A key that the report gives twice is told.
std::optional<int> ReadOrFail(ConverterSession &session, Progress &progress, protocol::ConverterReport &report);
// The same, and a report that lacks some of the twelve settings fails, naming them.
std::optional<int> ReadWholeOrFail(ConverterSession &session, Progress &progress, protocol::ConverterReport &report);
