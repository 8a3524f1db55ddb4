/*
 * Makes the window's unseen parts: two hidden combo boxes, three precise timers and the serial
 * control, all parented to the form. No timer interval is set here.
 */
#include "app/Form1.h"
#include "app/FormBuilders.h"

#include "serial/MSComm.h"

#include <QComboBox>
#include <QTimer>

namespace {

QTimer *MakeTimer(Form1 &form, const char *name)
{
    auto *timer = new QTimer(&form);
    timer->setObjectName(QString::fromLatin1(name));
    // The default coarse timer may fire up to 5 % early; the waits are specified in ms.
    timer->setTimerType(Qt::PreciseTimer);
    return timer;
}

QComboBox *MakeHiddenList(Form1 &form, const char *name)
{
    auto *list = new QComboBox(&form);
    list->setObjectName(QString::fromLatin1(name));
    // Hidden explicitly, so the list stays unseen when the window and its children are shown.
    list->hide();
    return list;
}

} // namespace

void BuildHiddenControls(Form1 &form)
{
    form.Bps = MakeHiddenList(form, "Bps");
    form.Parity = MakeHiddenList(form, "Parity");
    form.Timer1 = MakeTimer(form, "Timer1");
    form.Timer4 = MakeTimer(form, "Timer4");
    form.Timer5 = MakeTimer(form, "Timer5");
    form.MSComm1 = new MSComm(&form);
    form.MSComm1->setObjectName(QStringLiteral("MSComm1"));
}
