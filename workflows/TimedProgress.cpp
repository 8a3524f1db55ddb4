#include "workflows/TimedProgress.h"

#include "app/Form1.h"

#include <QProgressBar>
#include <QTimer>

bool StepTimedWait(Form1 &form, QTimer *timer)
{
    form.ProgressBar1->setValue(form.ProgressBar1->value() + 1);
    if (form.ProgressBar1->value() < form.ProgressBar1->maximum())
        return false;
    timer->stop();
    form.ResetProgress();
    return true;
}
