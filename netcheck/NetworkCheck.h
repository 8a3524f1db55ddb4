#pragma once

#include "netcheck/NetworkPlan.h"
#include "netcheck/NetworkTexts.h"
#include "serial/StopRequests.h"

#include <QString>

class ConverterLink;
class Narration;

struct NetworkCheckResult {
    int status = 0;     // the exit status it stands for
    NetworkTimes times; // what the steps that passed took
    QString reason;     // why it did not pass: the step and the cause
};

// The network check on a unit that answers on `link` at its new settings: the connection
// (connectionTimeoutMs), then a probe each way (dataTimeoutMs for both). Each step and its
// time go to `progress`, and a failure with its likely cause. The serial line is left at its
// settings, with nothing left over to read.
NetworkCheckResult RunNetworkCheck(ConverterLink &link, const NetworkPlan &plan, int connectionTimeoutMs,
                                   int dataTimeoutMs, const StopRequests &stop, Narration &progress);
