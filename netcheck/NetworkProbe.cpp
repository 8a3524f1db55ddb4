#include "netcheck/NetworkProbe.h"

#include "protocol/Frames.h"

namespace {

// Printable and not a space, so that nothing on the way trims it.
constexpr char firstPrintable = '!';
constexpr char lastPrintable = '~';

} // namespace

QByteArray MakeNetworkProbe(const std::function<quint32()> &random)
{
    const QByteArray leadIn = protocol::FrameLeadIn();
    QByteArray probe;
    do {
        probe.clear();
        for (int i = 0; i < networkProbeSize; ++i)
            probe.append(char(firstPrintable + int(random() % quint32(lastPrintable - firstPrintable + 1))));
    } while (probe.startsWith(leadIn.left(1)));
    return probe;
}
