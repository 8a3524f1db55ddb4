#pragma once

class Form1;

// Click handler of cmdSetAll: the twelve setting frames, then RESET and the restart wait.
void cmdSetAll_Click(Form1 &form);
// Tick of Timer4: at the end of the restart wait, reconnects at the new speed and parity.
void Timer4_Timer(Form1 &form);
