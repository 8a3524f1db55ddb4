#pragma once

class Form1;

// Read: asks for the configuration report and starts Read's wait (Timer5).
void ReadSettings(Form1 &form);
// Timer5's tick: at the end of Read's wait, the report fills the form.
void FinishReadWait(Form1 &form);
