#pragma once

#include "ctl/cli/CommandLine.h"

class Progress;

// The commands of vx3915-ctl. Each prints its result on standard output, messages through
// `progress` on standard error, and returns the exit status.
int RunPorts(Progress &progress);
int RunDetect(const CtlOptions &options, Progress &progress);
int RunRead(const CtlOptions &options, Progress &progress);
int RunWrite(const CtlOptions &options, Progress &progress);
int RunProvision(const CtlOptions &options, Progress &progress);
int RunJournal(const CtlOptions &options, Progress &progress);
int RunUdevRule(const CtlOptions &options, Progress &progress);
// The hidden __complete: candidates for the shell's completion, one a line.
int RunComplete(const QStringList &arguments);
