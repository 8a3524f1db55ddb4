#pragma once

#include "serial/HostSettings.h"

#include <QString>

#include <optional>

class MSComm;

// The port number of a port list entry: the value of everything after its first three
// characters ("COM12" gives 12); 0 when that is not a number.
int PortNumberOfEntry(const QString &entryText);

// Opens the host link: sets the port number, the line of the host settings (without them the
// line keeps its settings), the receive settings, and opens the port. A port open on another
// number is closed first. The same port, already open, takes the settings and drops what
// waited, as a reopen would, but keeps its lock (reopenInPlace); only when that fails is it
// closed and opened. Writes nothing to any log; a failed open leaves the port closed and is
// reported by the control.
void OpenHostLink(MSComm &comm, int port, std::optional<HostSettings> settings);
