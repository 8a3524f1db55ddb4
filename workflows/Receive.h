#pragma once

#include <QString>

class Form1;

// Appends a reply of the converter as received, on a line of its own.
void AppendReplyToLog(Form1 &form, const QString &reply);

// Receive handler of MSComm1: "connect ok" connects, a report chunk is kept, "OK" is dropped.
void MSComm1_OnComm(Form1 &form);
