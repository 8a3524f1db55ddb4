#include "app/Form1.h"
#include "serial/HostLink.h"
#include "workflows/Handlers.h"

#include <QComboBox>

void OpenHostPort(Form1 &form, int portIndex, int speedIndex, int parityIndex)
{
    OpenHostLink(*form.MSComm1, form.com->itemText(portIndex), form.Bps->itemText(speedIndex), parityIndex);
}

void OpenSelectedPort(Form1 &form)
{
    OpenHostPort(form, form.com->currentIndex(), form.Bps->currentIndex(), form.Parity->currentIndex());
}
