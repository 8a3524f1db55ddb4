#pragma once

class Form1;

// Opens the host link on entry portIndex of the port list, with entry speedIndex of Bps and the
// parity of entry parityIndex of Parity.
void OpenHostPort(Form1 &form, int portIndex, int speedIndex, int parityIndex);
// Opens the host link with the current selections of com, Bps and Parity.
void OpenSelectedPort(Form1 &form);
