#include "ctl/Commands.h"
#include "ctl/Connect.h"
#include "ctl/ExitStatus.h"
#include "ctl/PortName.h"
#include "ctl/ReportOutput.h"
#include "ctl/SerialLink.h"
#include "ctl/StandardOutput.h"

// Runs read. It connects, reads the whole report and prints it to standard output: as JSON with
// --json, otherwise as one "key: value" line per setting. A failed step returns its exit status.
int RunRead(const CtlOptions &options, Progress &progress)
{
    SerialLink link(*ParsePortName(options.port()));
    ConverterSession session(link, progress);
    if (const std::optional<int> failed = ConnectOrFail(session, options, progress))
        return *failed;
    protocol::ConverterReport report;
    if (const std::optional<int> failed = ReadWholeOrFail(session, progress, report))
        return *failed;
    if (!PrintResult(options.json ? ReportJson(report) : ReportLines(report)))
        return ExitUsage;
    return ExitDone;
}
