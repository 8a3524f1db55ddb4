#include "app/GeneratedMac.h"

#include "app/Clock.h"
#include "app/Form1.h"
#include "protocol/GeneratedMac.h"

#include <QLineEdit>

QString MacTextFor(const QDateTime &localTime)
{
    return protocol::GeneratedMacText(localTime);
}

void cmdMacAddress_Click(Form1 &form)
{
    form.mcuMAC->setText(MacTextFor(CurrentLocalTime()));
}
