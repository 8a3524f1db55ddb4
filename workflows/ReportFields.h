#pragma once

#include "protocol/Report.h"

class Form1;

// Applies the report's field updates to the settings panel, in order. A list value that
// matches none of its entries leaves the selection as it was.
void ApplyReportUpdates(Form1 &form, const QList<protocol::FieldUpdate> &updates);
