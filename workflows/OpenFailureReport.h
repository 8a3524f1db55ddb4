#pragma once

#include <QString>

class Form1;

// A port that will not open is told to the operator once per Connect, not once per attempt
// of the detection that follows.
void BeginOpenFailureReporting();
void ReportOpenFailure(Form1 &form, const QString &reason);
