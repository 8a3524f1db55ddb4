#include "serial/HostLink.h"

#include "serial/MSComm.h"

#include <iterator>

namespace {

// Suffixes by parity index: None, Even, Odd, then mark and space, which no list entry offers.
constexpr const char *ParitySuffixes[] = {",N,8,1", ",E,8,1", ",O,8,1", ",M,8,1", ",S,8,1"};

} // namespace

QString SettingsText(const QString &speedText, int parityIndex)
{
    if (parityIndex < 0 || parityIndex >= int(std::size(ParitySuffixes)))
        return {};
    return speedText + QLatin1String(ParitySuffixes[parityIndex]);
}

int PortNumberOfEntry(const QString &entryText)
{
    bool ok = false;
    const int n = entryText.mid(3).toInt(&ok);
    return ok ? n : 0;
}

void OpenHostLink(MSComm &comm, const QString &comEntryText, const QString &speedText, int parityIndex)
{
    if (comm.PortOpen())
        comm.setPortOpen(false);
    comm.setCommPort(PortNumberOfEntry(comEntryText));
    const QString settings = SettingsText(speedText, parityIndex);
    if (!settings.isEmpty())
        comm.setSettings(settings);
    comm.setInBufferSize(1024);
    comm.setOutBufferSize(512);
    comm.setInputMode(1);
    comm.setInputLen(0);
    comm.setRThreshold(1);
    if (!comm.PortOpen())
        comm.setPortOpen(true);
}
