/*
 * Runs write. It gathers settings from a file and from --set assignments, connects, reads the
 * current report, plans the frames, sends them with RESET, and waits for the converter to answer
 * at the planned settings. With --verify it then reads the report again and compares it. Problems
 * in the input or the plan stop the command with ExitRefused before anything is sent. A later
 * failure prints the session's reason and returns that Outcome's exit status.
 */
#include "ctl/Commands.h"
#include "ctl/Connect.h"
#include "ctl/ExitStatus.h"
#include "ctl/InputFile.h"
#include "ctl/PortName.h"
#include "ctl/Printable.h"
#include "ctl/Progress.h"
#include "ctl/SerialLink.h"
#include "ctl/WritePlan.h"


namespace {

// The file's keys, then each --set; problems found here stop the command before the port
// is touched.
SettingsInput InputOf(const CtlOptions &options)
{
    SettingsInput input;
    if (!options.file.isEmpty()) {
        const QString source = options.file == QLatin1String("-") ? QStringLiteral("standard input") : Echoed(options.file);
        const InputFile file = ReadInputFile(options.file, source);
        if (!file.problem.isEmpty())
            input.problems << file.problem;
        else
            AddJsonObject(input, file.bytes, source);
    }
    // One timestamp is taken for all assignments, so every --set in a run sees the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString &assignment : options.assignments)
        AddSetting(input, assignment, now);
    return input;
}

int Refuse(Progress &progress, const QStringList &problems)
{
    for (const QString &problem : problems)
        progress.message(problem);
    progress.message(QStringLiteral("Nothing was sent."));
    return ExitRefused;
}

} // namespace

int RunWrite(const CtlOptions &options, Progress &progress)
{
    const SettingsInput input = InputOf(options);
    if (!input.problems.isEmpty())
        return Refuse(progress, input.problems);

    SerialLink link(*ParsePortName(options.port));
    ConverterSession session(link, progress);
    if (const std::optional<int> failed = ConnectOrFail(session, options, progress))
        return *failed;
    protocol::ConverterReport current;
    if (const std::optional<int> failed = ReadOrFail(session, progress, current))
        return *failed;

    // The plan is made against the current report, which is why the report is read before sending.
    // The plan's problems also stop the command with nothing sent.
    const WritePlan plan = PlanWrite(current, input);
    if (!plan.problems.isEmpty())
        return Refuse(progress, plan.problems);

    progress.message(QStringLiteral("Sending %1 settings, then RESET.").arg(plan.frames.size()));
    if (const Outcome sent = session.sendAndReset(plan.frames); sent != Outcome::Done) {
        progress.message(session.errorText());
        return ExitStatusOf(sent);
    }
    // The converter comes back at plan.next. awaitRestart reopens the link there when it differs
    // from the settings connected at.
    if (const Outcome back = session.awaitRestart(plan.next, options.restartTimeoutMs); back != Outcome::Done) {
        progress.message(session.errorText());
        return ExitStatusOf(back);
    }
    if (!options.verify)
        return ExitDone;

    protocol::ConverterReport reported;
    if (const std::optional<int> failed = ReadOrFail(session, progress, reported))
        return *failed;
    // The planned settings are compared with a fresh report. Each difference is printed on its own
    // line, and any difference gives ExitDifferences.
    const QStringList differences = Differences(plan.settings, reported);
    if (!differences.isEmpty()) {
        for (const QString &difference : differences)
            progress.message(QStringLiteral("Differs: ") + difference);
        return ExitDifferences;
    }
    progress.message(QStringLiteral("Verified: the converter reports what was sent."));
    return ExitDone;
}
