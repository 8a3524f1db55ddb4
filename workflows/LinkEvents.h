#pragma once

#include <QString>

class Form1;

// Reports from the serial control beyond the classic receive event.

// The port would not open: the reason goes to the log, once per Connect.
void MSComm1_OpenFailed(Form1 &form, const QString &reason);
// The device went away and the control has closed the port.
void MSComm1_PortLost(Form1 &form, const QString &reason);
