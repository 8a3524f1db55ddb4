/*
 * Runs ports. For each present port it prints one tab-separated line and, under it, indented
 * detail lines: stable names, the USB adapter, other processes that hold the port, and advice.
 * Access is judged by FailureWithoutOpening, so listing opens no port. With no port, standard
 * output gets nothing, standard error gets a note, and the status is still ExitDone.
 */
#include "converter/ExitStatus.h"
#include "ctl/commands/Commands.h"
#include "ctl/shell/Progress.h"
#include "ctl/shell/StandardOutput.h"
#include "serial/OpenFailure.h"
#include "serial/PortMap.h"
#include "serial/PortUsers.h"
#include "serial/Printable.h"
#include "serial/StableNames.h"
#include "serial/UsbAdapter.h"

namespace {

// Decided without opening the port: an open would raise DTR and RTS on the device.
QString AccessNote(const std::optional<OpenFailure> &failure)
{
    if (!failure)
        return {};
    switch (failure->cause) {
    case OpenFailure::Cause::NoAccess: return QStringLiteral("no permission");
    // A lock and an exclusive hold both show as "busy"; any other cause gives no note.
    case OpenFailure::Cause::Locked:
    case OpenFailure::Cause::HeldExclusively: return QStringLiteral("busy");
    default: return {};
    }
}

// What tells the port apart after a replug, and what to do about it, indented under its
// line: "  by-id: ...".
QString DetailLines(const QString &devicePath, const std::optional<OpenFailure> &failure)
{
    QString lines;
    const auto add = [&lines](const char *label, const QString &text) {
        if (!text.isEmpty())
            lines += QStringLiteral("  ") + QLatin1String(label) + QStringLiteral(": ") + text + QLatin1Char('\n');
    };
    const StableNames names = StableNamesOf(devicePath);
    add("by-id", Printable(names.byId));
    add("by-path", Printable(names.byPath));
    const UsbAdapter adapter = UsbAdapterOf(devicePath);
    if (adapter.found())
        add("usb", UsbAdapterText(adapter));
    const QList<PortUser> users = OtherProcessesUsing(devicePath);
    add("open in", PortUsersText(users));
    add("advice", KeepAwayAdvice(users));
    // Permission advice comes after the process advice, so a port can get two "advice" lines.
    if (failure && failure->cause == OpenFailure::Cause::NoAccess)
        add("advice", NoAccessAdvice(failure->access));
    return lines;
}

} // namespace

int RunPorts(Progress &progress)
{
    QByteArray lines;
    for (const int n : PresentPorts()) {
        const QString path = DevicePathForPort(n);
        const std::optional<OpenFailure> failure = FailureWithoutOpening(path);
        const QString note = AccessNote(failure);
        // Tab-separated: COM name, device, adapter, note; trailing empty columns left out.
        QStringList columns{PortEntryText(n), Printable(path), Printable(AdapterDescription(n)), note};
        // Only trailing empty columns go. A port with no adapter description and no note keeps two
        // columns, but an empty description before "busy" stays as an empty column.
        while (columns.last().isEmpty())
            columns.removeLast();
        lines += columns.join(QLatin1Char('\t')).toUtf8() + '\n';
        lines += DetailLines(path, failure).toUtf8();
    }
    PrintResult(lines);
    if (lines.isEmpty())
        progress.message(QStringLiteral("No serial port found."));
    return ExitDone;
}
