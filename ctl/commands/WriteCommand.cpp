#include "ctl/commands/Commands.h"
#include "ctl/core/ChangeList.h"
#include "ctl/core/ExitStatus.h"
#include "ctl/core/PortName.h"
#include "ctl/core/WritePlan.h"
#include "ctl/session/Connect.h"
#include "ctl/session/ConverterWrite.h"
#include "ctl/session/SerialLink.h"
#include "ctl/shell/Interruption.h"
#include "ctl/shell/Progress.h"
#include "ctl/shell/SettingsFile.h"

namespace {

// The file's keys, then each --set, each value checked: problems found here stop the
// command before the port is touched.
SettingsInput InputOf(const CtlOptions &options)
{
    SettingsInput input;
    if (!options.file.isEmpty())
        AddSettingsFile(input, options.file);
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString &assignment : options.assignments)
        AddSetting(input, assignment, now);
    CheckGivenValues(input);
    return input;
}

} // namespace

int RunWrite(const CtlOptions &options, Progress &progress)
{
    const SettingsInput input = InputOf(options);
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
    if (const std::optional<int> failed = ReadOrFail(session, progress, current))
        return *failed;

    const WritePlan plan = PlanWrite(current, input);
    if (!plan.problems.isEmpty())
        return RefuseBeforeSending(progress, plan.problems);

    const QStringList changes = ChangeLines(current, plan.settings);
    for (const QString &change : changes)
        progress.message(change);
    if (options.dryRun) {
        progress.message(changes.isEmpty() ? QStringLiteral("Dry run: nothing would change; nothing was sent.")
                                           : QStringLiteral("Dry run: nothing was sent."));
        return ExitDone;
    }
    if (changes.isEmpty() && !options.force) {
        progress.message(QStringLiteral("Nothing to change: the converter already has these settings; nothing was sent."));
        return ExitDone;
    }
    return SendPlan(session, plan, {options.restartTimeoutMs, options.verify, std::nullopt}, progress).status;
}
