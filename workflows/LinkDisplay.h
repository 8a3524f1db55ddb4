#pragma once

#include <QString>

class Form1;

// How the window shows the link to the converter. Connect, the restart wait and the handler
// of a lost device all end here, so that none of them has to call another to show the link.

// A converter answered a Connect or the reconnect after a restart: the connect button offers
// Disconnect and the status says "connected". The flag and the setting buttons were set by the
// receive handler as the answer came.
void ShowConnected(Form1 &form);
// The link is gone or no converter answered: the flag is cleared, the setting buttons are
// disabled, the connect button offers Connect and the status gives the reason; the log line,
// when given, is appended last.
void ShowDisconnected(Form1 &form, const QString &status, const QString &logLine = QString());
