/*
 * Advances the form's progress bar by one tick of a timed wait, reading the ticks done so far back
 * from the bar's value; a full bar stops the timer and resets the form.
 */
#include "workflows/TimedProgress.h"

#include "app/Form1.h"

#include <QProgressBar>
#include <QTimer>

bool StepTimedWait(Form1 &form, QTimer *timer, int ticks)
{
    QProgressBar *bar = form.ProgressBar1;
    bar->setValue(ValueAfterTick(bar->value(), bar->minimum(), bar->maximum(), ticks));
    if (bar->value() < bar->maximum())
        return false;
    timer->stop();
    form.ResetProgress();
    return true;
}

int ValueAfterTick(int value, int minimum, int maximum, int ticks)
{
    // More ticks than the range could not all show on the bar, which counts them.
    Q_ASSERT_X(ticks > 0 && qint64(maximum) - minimum >= ticks, "ValueAfterTick", "each tick needs a step of the bar");
    const qint64 range = qint64(maximum) - minimum;
    // Over 0..100 in 3 ticks, the values 0, 33 and 66 step to 33, 66 and 100.
    const qint64 shown = ((qint64(value) - minimum) * ticks + range - 1) / range;
    return int(minimum + (shown + 1) * range / ticks);
}
