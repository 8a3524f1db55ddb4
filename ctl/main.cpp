// vx3915-ctl: the converter's set-up from a shell. Results on standard output, progress and
// messages on standard error, the outcome in the exit status.
#include "ctl/commands/Commands.h"
#include "ctl/core/CommandLine.h"
#include "ctl/core/Completion.h"
#include "ctl/core/ExitStatus.h"
#include "ctl/core/HelpText.h"
#include "ctl/core/PortName.h"
#include "ctl/shell/Interruption.h"
#include "ctl/shell/Progress.h"
#include "ctl/shell/StandardOutput.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vx3915-ctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VX3915_VERSION));

    // Asked by the shell at each Tab: before the parser, as it is no command of the user's.
    if (QCoreApplication::arguments().value(1) == CompleteCommandWord)
        return RunComplete(QCoreApplication::arguments().mid(2));

    Progress progress(Progress::StandardErrorIsTerminal());
    const ParsedCommandLine parsed = ParseCommandLine(QCoreApplication::arguments().mid(1));
    const CtlOptions &options = parsed.options;
    QString usageError = parsed.error;
    for (const QString &port : options.ports) {
        if (usageError.isEmpty() && !ParsePortName(port))
            usageError = QStringLiteral("--port must be COMn or a device path, not \"%1\"").arg(port);
    }
    if (!usageError.isEmpty()) {
        progress.message(QStringLiteral("vx3915-ctl: ") + usageError);
        progress.message(UsageText().trimmed());
        return ExitUsage;
    }

    InstallInterruptHandlers();
    switch (options.command) {
    case Command::Help:
        PrintResult((options.helpFor == Command::Help ? HelpText() : CommandHelpText(options.helpFor)).toUtf8());
        return ExitDone;
    case Command::Version: PrintResult(QByteArrayLiteral("vx3915-ctl " VX3915_VERSION "\n")); return ExitDone;
    case Command::Ports: return RunPorts(progress);
    case Command::Detect: return RunDetect(options, progress);
    case Command::Read: return RunRead(options, progress);
    case Command::Write: return RunWrite(options, progress);
    case Command::Provision: return RunProvision(options, progress);
    case Command::UdevRule: return RunUdevRule(options, progress);
    }
    return ExitUsage;
}
