#pragma once

class Form1;

// What a screen reader hears for each control: a field is named by its caption label (as
// its buddy, without a colon), controls without a caption by a name of their own, and the
// status label as "Connection status" whose value is the status text.
void NameControlsForScreenReaders(Form1 &form);

// Tells screen readers that the status text changed. Qt sends no event of its own for a label
// whose name is not its text.
void AnnounceStatus(Form1 &form);
