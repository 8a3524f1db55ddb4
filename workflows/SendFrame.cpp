/*
 * Hands the frame's bytes unchanged to MSComm1's Output.
 */
#include "workflows/SendFrame.h"

#include "app/Form1.h"
#include "serial/MSComm.h"

void SendFrame(Form1 &form, const QByteArray &frame)
{
    form.MSComm1->Output(frame);
}
