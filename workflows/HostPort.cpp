#include "app/Form1.h"
#include "protocol/CodeTables.h"
#include "serial/HostLink.h"
#include "workflows/Handlers.h"

#include <QComboBox>

void OpenHostPort(Form1 &form, int portIndex, int speedIndex, int parityIndex)
{
    // An index that names no entry gives no code, and the line keeps its parity.
    const int parityCode = protocol::CodeOfText(protocol::parityTable, form.Parity->itemText(parityIndex)).value_or(-1);
    OpenHostLink(*form.MSComm1, form.com->itemText(portIndex), form.Bps->itemText(speedIndex), parityCode);
}

void OpenSelectedPort(Form1 &form)
{
    OpenHostPort(form, form.com->currentIndex(), form.Bps->currentIndex(), form.Parity->currentIndex());
}
