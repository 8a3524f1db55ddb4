#include "app/GeneratedMac.h"

#include "app/Clock.h"
#include "app/Form1.h"

#include <QLineEdit>

QString MacTextFor(const QDateTime &localTime)
{
    // Four-digit year first, then the century digits dropped.
    return localTime.toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss")).mid(2, 17);
}

void cmdMacAddress_Click(Form1 &form)
{
    form.mcuMAC->setText(MacTextFor(CurrentLocalTime()));
}
