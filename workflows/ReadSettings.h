#pragma once

class Form1;

// Click handler of cmdRead: asks for the configuration report and starts Read's wait.
void cmdRead_Click(Form1 &form);
// Tick of Timer5: at the end of Read's wait, the report fills the form.
void Timer5_Timer(Form1 &form);
