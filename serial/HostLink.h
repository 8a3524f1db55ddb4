#pragma once

#include <QString>

class MSComm;

// Settings text for the serial control: the speed text and the suffix of the parity code, whose
// letter is the parity table's (0 ",N,8,1", 1 ",E,8,1", 2 ",O,8,1"; beyond the table 3 ",M,8,1"
// and 4 ",S,8,1"); empty for any other code.
QString SettingsText(const QString &speedText, int parityCode);

// The port number of a port list entry: the value of everything after its first three
// characters ("COM12" gives 12); 0 when that is not a number.
int PortNumberOfEntry(const QString &entryText);

// Opens the host link: closes the port if it is open (always, even when nothing changes),
// sets the port number, the settings text (left as it was when the parity code has no
// suffix), the receive settings, and opens the port. Writes nothing to any log;
// a failed open leaves the port closed and is reported by the control.
void OpenHostLink(MSComm &comm, const QString &comEntryText, const QString &speedText, int parityCode);
