#include "ctl/commands/Commands.h"
#include "ctl/core/ExitStatus.h"
#include "ctl/core/Printable.h"
#include "ctl/shell/Progress.h"
#include "ctl/shell/StandardOutput.h"
#include "serial/OpenFailure.h"
#include "serial/PortMap.h"

namespace {

// Decided without opening the port: an open would raise DTR and RTS on the device.
QString AccessNote(const QString &devicePath)
{
    const std::optional<OpenFailure> failure = FailureWithoutOpening(devicePath);
    if (!failure)
        return {};
    switch (failure->cause) {
    case OpenFailure::Cause::NoAccess: return QStringLiteral("no permission");
    case OpenFailure::Cause::Locked:
    case OpenFailure::Cause::HeldExclusively: return QStringLiteral("busy");
    default: return {};
    }
}

} // namespace

int RunPorts(Progress &progress)
{
    QByteArray lines;
    bool noPermission = false;
    for (const int n : PresentPorts()) {
        const QString path = DevicePathForPort(n);
        const QString note = AccessNote(path);
        noPermission = noPermission || note == QLatin1String("no permission");
        // Tab-separated: COM name, device, adapter, note; trailing empty columns left out.
        QStringList columns{PortEntryText(n), Printable(path), Printable(AdapterDescription(n)), note};
        while (columns.last().isEmpty())
            columns.removeLast();
        lines += columns.join(QLatin1Char('\t')).toUtf8() + '\n';
    }
    PrintResult(lines);
    if (lines.isEmpty())
        progress.message(QStringLiteral("No serial port found."));
    if (noPermission)
        progress.message(DialoutAdvice());
    return ExitDone;
}
