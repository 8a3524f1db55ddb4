#pragma once

class Form1;

// Send: the twelve setting frames, then RESET and the restart wait (Timer4).
void SendSettings(Form1 &form);
// Timer4's tick: at the end of the restart wait, reconnects at the new speed and parity.
void FinishRestartWait(Form1 &form);
