#pragma once

#include "serial/PortName.h"

#include <QString>

class ConverterLink;
class ProvisionRun;

// One line: unit after unit on one port until the run ends, each change of its state reported
// to the run's sink as an event. `portText` names the port in the journal and the events. The
// exit status of the line.
int RunProvisionLine(ConverterLink &link, const QString &portText, ProvisionRun &run);
// The same on the port's serial line.
int RunProvisionLine(const PortName &port, const QString &portText, ProvisionRun &run);
