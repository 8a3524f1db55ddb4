#include "serial/HostLink.h"

#include "serial/LineSettings.h"
#include "serial/MSComm.h"

QString SettingsText(const QString &speedText, int parityCode)
{
    const LineParity *parity = LineParityOfCode(parityCode);
    if (parity == nullptr)
        return {};
    return speedText + QLatin1Char(',') + QLatin1Char(parity->letter) + QLatin1String(",8,1");
}

int PortNumberOfEntry(const QString &entryText)
{
    bool ok = false;
    const int n = entryText.mid(3).toInt(&ok);
    return ok ? n : 0;
}

void OpenHostLink(MSComm &comm, const QString &comEntryText, const QString &speedText, int parityCode)
{
    if (comm.PortOpen())
        comm.setPortOpen(false);
    comm.setCommPort(PortNumberOfEntry(comEntryText));
    const QString settings = SettingsText(speedText, parityCode);
    if (!settings.isEmpty())
        comm.setSettings(settings);
    comm.setInputLen(0);
    comm.setRThreshold(1);
    if (!comm.PortOpen())
        comm.setPortOpen(true);
}
