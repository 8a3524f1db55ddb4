/*
 * Runs detect. It connects with the start settings from the options, trying others unless
 * --no-detect was given, and prints the speed and parity that answered as one space-separated line
 * on standard output. On standard error it tells how to give them as options next time.
 */
#include "converter/ExitStatus.h"
#include "converter/SerialLink.h"
#include "converter/SessionTexts.h"
#include "ctl/commands/Commands.h"
#include "ctl/commands/Connect.h"
#include "ctl/shell/Interruption.h"
#include "ctl/shell/Progress.h"
#include "ctl/shell/StandardOutput.h"
#include "protocol/ListEntries.h"
#include "serial/PortName.h"

int RunDetect(const CtlOptions &options, Progress &progress)
{
    SerialLink link(*ParsePortName(options.port()));
    ConverterSession session(link, progress, SignalStopRequests());
    if (const std::optional<int> failed = ConnectOrFail(session, options, progress))
        return *failed;
    const HostSettings found = session.settings();
    PrintResult((protocol::TextOfCode(protocol::ListKind::Speed, found.speedCode) + QLatin1Char(' ')
                 + protocol::TextOfCode(protocol::ListKind::Parity, found.parityCode) + QLatin1Char('\n'))
                    .toUtf8());
    progress.message(ReuseOptionsText(found));
    return ExitDone;
}
