// vx3915-ctl: the converter's set-up from a shell. Results on standard output, progress and
// messages on standard error, the outcome in the exit status.
#include "converter/ExitStatus.h"
#include "ctl/cli/CommandLine.h"
#include "ctl/cli/Completion.h"
#include "ctl/cli/HelpText.h"
#include "ctl/commands/Commands.h"
#include "ctl/shell/Interruption.h"
#include "ctl/shell/Progress.h"
#include "ctl/shell/StandardOutput.h"
#include "journal/ConnectionText.h"
#include "serial/PortName.h"

#include <QCoreApplication>

#include <cstring>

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
    // ps shows the arguments as they stand in this memory: a password given in a connection
    // text is masked there once it is read.
    // Read byte for byte, so that the masked text has the same length.
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLatin1(argv[i]);
        const qsizetype value = argument.startsWith(QLatin1String("--")) ? argument.indexOf(QLatin1Char('=')) + 1 : 0;
        const QByteArray masked = (argument.left(value) + MaskedConnection(argument.mid(value))).toLatin1();
        if (masked.size() == qsizetype(std::strlen(argv[i])))
            std::memcpy(argv[i], masked.constData(), size_t(masked.size()));
    }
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
    case Command::Journal: return RunJournal(options, progress);
    case Command::UdevRule: return RunUdevRule(options, progress);
    }
    return ExitUsage;
}
