/*
 * Runs read. It connects, reads the report and requires every setting through ReadWholeOrFail,
 * then prints the settings as key lines or, with --json, as JSON. A failed write to standard
 * output exits with ExitUsage.
 */
#include "converter/ExitStatus.h"
#include "converter/ReportOutput.h"
#include "converter/SerialLink.h"
#include "ctl/commands/Commands.h"
#include "ctl/commands/Connect.h"
#include "ctl/shell/Interruption.h"
#include "ctl/shell/Progress.h"
#include "ctl/shell/StandardOutput.h"
#include "serial/PortName.h"

int RunRead(const CtlOptions &options, Progress &progress)
{
    SerialLink link(*ParsePortName(options.port()));
    ConverterSession session(link, progress, SignalStopRequests());
    if (const std::optional<int> failed = ConnectOrFail(session, options, progress))
        return *failed;
    protocol::ConverterReport report;
    if (const std::optional<int> failed = ReadWholeOrFail(session, progress, report))
        return *failed;
    if (!PrintResult(options.json ? ReportJson(report) : ReportLines(report)))
        return ExitUsage;
    return ExitDone;
}
