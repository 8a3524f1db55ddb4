#pragma once

class Form1;

// After Connect opened the port: another program that has it open too (ModemManager probing
// a new adapter, a terminal program) would mix its reads and writes with ours. The window goes
// on, with a line in the log that names it.
void WarnIfPortShared(Form1 &form);
