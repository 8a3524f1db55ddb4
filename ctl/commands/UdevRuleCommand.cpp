/*
 * Runs udev-rule. It checks the device path without opening it, requires a USB adapter, and prints
 * a rule whose link name is --name or one derived from the port text.
 */
#include "converter/ExitStatus.h"
#include "ctl/cli/UdevRule.h"
#include "ctl/commands/Commands.h"
#include "ctl/shell/Progress.h"
#include "ctl/shell/StandardOutput.h"
#include "serial/OpenFailure.h"
#include "serial/PortName.h"
#include "serial/UsbAdapter.h"

// Read from sysfs alone: the port is never opened.
int RunUdevRule(const CtlOptions &options, Progress &progress)
{
    const PortName port = *ParsePortName(options.port());
    if (const std::optional<OpenFailure> failure = FailureBeforeOpen(port.devicePath);
        failure && failure->cause != OpenFailure::Cause::NotSerialPort) {
        // A COM-numbered port is named by number and path, except when it does not exist, where
        // its label is used.
        progress.message(port.number > 0 && failure->cause != OpenFailure::Cause::NoSuchPort
                             ? OpenFailureText(port.number, port.devicePath, *failure)
                             : OpenFailureText(port.label, *failure));
        return ExitCannotOpen;
    }
    const UsbAdapter adapter = UsbAdapterOf(port.devicePath);
    if (!adapter.found()) {
        progress.message(QStringLiteral("%1 is no USB adapter: a udev rule matches an adapter by its vendor, product "
                                        "and serial number.")
                             .arg(port.label));
        return ExitCannotOpen;
    }
    if (adapter.serial.isEmpty())
        progress.message(QStringLiteral("The adapter on %1 has no serial number: the rule matches every adapter of "
                                        "its kind.")
                             .arg(port.label));
    // A given --name goes in as it stands; only the derived name passes through
    // DefaultUdevLinkName's check.
    const QString name = options.name.isEmpty() ? DefaultUdevLinkName(options.port()) : options.name;
    PrintResult(UdevRuleText(adapter, name, ShownName(port)).toUtf8());
    return ExitDone;
}
