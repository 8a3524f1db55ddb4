#pragma once

#include <QString>

class Form1;

// What the serial control raises: received bytes, a device that went away, a port that would
// not open.

// Bytes wait: "connect ok" connects, a report chunk is kept, "OK" is dropped.
void ReceiveReply(Form1 &form);

// The device went away and the control has closed the port.
void EndOnLostPort(Form1 &form, const QString &reason);

// A port that will not open is told to the operator once per Connect (or reconnect after a
// restart), not once per attempt of the detection that follows.
void BeginOpenFailureReporting(Form1 &form);
void ReportOpenFailure(Form1 &form, const QString &reason);
