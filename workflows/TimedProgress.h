#pragma once

class Form1;
class QTimer;

// One tick of a timed wait that counts on the progress bar: advances the bar by its range /
// ticks (at most its range) and, once it is full, stops the timer, returns the bar to its minimum and reports the
// wait as over.
bool StepTimedWait(Form1 &form, QTimer *timer, int ticks);

// The bar's value after one more tick of a wait of so many ticks over minimum..maximum. The
// bar is the tick counter: a value counts as the ticks it shows, rounded up.
int ValueAfterTick(int value, int minimum, int maximum, int ticks);
