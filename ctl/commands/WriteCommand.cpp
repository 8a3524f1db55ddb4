/*
 * Runs write in a fixed order: gather and check the input, connect and read the current report,
 * plan the write, plan the network check, then show the changes and send. Every refusal comes
 * before anything is sent, and --dry-run stops once the changes are shown. The network check runs
 * after a successful send, or on its own when nothing changes and --force is absent.
 */
#include "converter/ChangeList.h"
#include "converter/ConverterWrite.h"
#include "converter/ExitStatus.h"
#include "converter/SerialLink.h"
#include "converter/SettingsFile.h"
#include "converter/WritePlan.h"
#include "ctl/commands/Commands.h"
#include "ctl/commands/Connect.h"
#include "ctl/shell/Interruption.h"
#include "ctl/shell/Progress.h"
#include "netcheck/LocalAddresses.h"
#include "netcheck/NetworkCheck.h"
#include "netcheck/NetworkPlan.h"
#include "serial/PortName.h"

namespace {

// The file's keys, then each --set, each value checked: problems found here stop the
// command before the port is touched.
SettingsInput InputOf(const CtlOptions &options)
{
    SettingsInput input;
    if (!options.file.isEmpty())
        AddSettingsFile(input, options.file, [] { return InterruptCount() > 0; });
    // One clock reading serves every --set, so all of them see the same time.
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString &assignment : options.assignments)
        AddSetting(input, assignment, now);
    CheckGivenValues(input);
    return input;
}

// --check-network on the unit as the session left it: the exit status.
int CheckNetwork(const ConverterSession &session, const NetworkPlan &plan, int timeoutMs, Progress &progress)
{
    const NetworkCheckResult result = RunNetworkCheck(session.link(), plan, timeoutMs, timeoutMs, session.stopRequests(), progress);
    if (result.status != ExitDone)
        progress.message(result.status == ExitNetworkCheck ? NetworkCheckStateText() : NetworkCheckUnfinishedText());
    return result.status;
}

} // namespace

int RunWrite(const CtlOptions &options, Progress &progress)
{
    const SettingsInput input = InputOf(options);
    // This is tested before the problems, so an interrupt during loading gives the stop status
    // even when the input also has problems.
    if (InterruptCount() > 0)
        return StopBeforeSending(progress);
    if (!input.problems.isEmpty())
        return RefuseBeforeSending(progress, input.problems);
    for (const QString &note : input.notes)
        progress.message(note);

    SerialLink link(*ParsePortName(options.port()));
    ConverterSession session(link, progress, SignalStopRequests());
    if (const std::optional<int> failed = ConnectOrFail(session, options, progress))
        return *failed;
    protocol::ConverterReport current;
    // A report that lacks some keys does not stop the write at this point, unlike in read.
    if (const std::optional<int> failed = ReadOrFail(session, progress, current))
        return *failed;

    const WritePlan plan = PlanWrite(current, input);
    if (!plan.problems.isEmpty())
        return RefuseBeforeSending(progress, plan.problems);

    // The bench must be able to play its part before anything is sent.
    std::optional<NetworkPlan> network;
    if (options.checkNetworkMs > 0) {
        // The check is planned from the settings about to be written and the host's addresses, so
        // its refusal arrives while nothing has been sent.
        const NetworkPlanOrRefusal planned = PlanNetworkCheck(plan.settings, LocalAddresses());
        if (!planned.plan)
            return RefuseBeforeSending(progress, {planned.refusal});
        network = planned.plan;
    }

    const QStringList changes = ChangeLines(current, plan.settings);
    for (const QString &change : changes)
        progress.message(change);
    if (options.dryRun) {
        progress.message(changes.isEmpty() ? QStringLiteral("Dry run: nothing would change; nothing was sent.")
                                           : QStringLiteral("Dry run: nothing was sent."));
        return ExitDone;
    }
    // --force sends even an unchanged plan. Without it, an unchanged converter skips the send but
    // still gets the network check when one was asked for.
    if (changes.isEmpty() && !options.force) {
        progress.message(QStringLiteral("Nothing to change: the converter already has these settings; nothing was sent."));
        return network ? CheckNetwork(session, *network, options.checkNetworkMs, progress) : int(ExitDone);
    }
    const int status = SendPlan(session, plan, {options.restartTimeoutMs, options.verify, std::nullopt}, progress).status;
    if (status != ExitDone || !network)
        return status;
    return CheckNetwork(session, *network, options.checkNetworkMs, progress);
}
