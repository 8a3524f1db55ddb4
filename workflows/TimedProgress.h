#pragma once

class Form1;
class QTimer;

// One tick of a timed wait that counts on the progress bar: adds 1 to the bar and, once it is
// full, stops the timer, returns the bar to its minimum and reports the wait as over.
bool StepTimedWait(Form1 &form, QTimer *timer);
