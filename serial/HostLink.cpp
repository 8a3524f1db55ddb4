#include "serial/HostLink.h"

#include "serial/MSComm.h"

int PortNumberOfEntry(const QString &entryText)
{
    bool ok = false;
    const int n = entryText.mid(3).toInt(&ok);
    return ok ? n : 0;
}

void OpenHostLink(MSComm &comm, int port, std::optional<HostSettings> settings)
{
    // Closing lets go of the lock file: between two detection attempts, or at the restart,
    // another program could take the port. The same port stays open and takes the settings.
    const bool samePort = comm.PortOpen() && comm.CommPort() == port;
    if (comm.PortOpen() && !samePort)
        comm.setPortOpen(false);
    comm.setCommPort(port);
    if (settings)
        comm.setLine(LineOf(*settings));
    comm.setInputLen(0);
    comm.setRThreshold(1);
    if (samePort && comm.reopenInPlace())
        return;
    if (comm.PortOpen())
        comm.setPortOpen(false);
    comm.setPortOpen(true);
}
