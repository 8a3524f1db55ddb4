#pragma once

class Form1;
class QComboBox;

// Start-up port discovery: one com entry and one log line per present port (1 to
// LastPortNumber), then "detected." or the two no-port lines (which also disable the
// connection controls).
void DiscoverPorts(Form1 &form);

// Puts port n's entry into the port list at index, with its description as the tooltip.
void InsertPortEntry(QComboBox *list, int index, int n);
