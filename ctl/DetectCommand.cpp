/*
 * Runs detect. It connects, with detection when the options ask for it, then prints the speed and
 * parity the converter answered at as one line such as "57600 Even".
 */
#include "ctl/Commands.h"
#include "ctl/Connect.h"
#include "ctl/ExitStatus.h"
#include "ctl/Lists.h"
#include "ctl/PortName.h"
#include "ctl/SerialLink.h"
#include "ctl/StandardOutput.h"

int RunDetect(const CtlOptions &options, Progress &progress)
{
    SerialLink link(*ParsePortName(options.port()));
    ConverterSession session(link, progress);
    if (const std::optional<int> failed = ConnectOrFail(session, options, progress))
        return *failed;
    const HostSettings found = session.settings();
    PrintResult((TextOfCode(ListKind::Speed, found.speedCode) + QLatin1Char(' ')
                 + TextOfCode(ListKind::Parity, found.parityCode) + QLatin1Char('\n'))
                    .toUtf8());
    return ExitDone;
}
