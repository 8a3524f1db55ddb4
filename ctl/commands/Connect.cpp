/*
 * Connects a session and reads its report for the command files, turning each failed Outcome into
 * a message on standard error and an exit status. Each function returns nullopt to mean go on, so
 * a caller writes "if (failed) return *failed" after each step. ReadWholeOrFail runs ReadOrFail
 * first and then also requires every setting key.
 */
#include "ctl/commands/Connect.h"

#include "converter/ConverterStateText.h"
#include "converter/ExitStatus.h"
#include "converter/ReportChecks.h"
#include "ctl/shell/Progress.h"
#include "protocol/Report.h"

namespace {

int Failed(const ConverterSession &session, Progress &progress, Outcome outcome)
{
    // An interrupt prints the stop text and then the converter's state at the BeforeFrames stage;
    // any other failure prints only the session's error.
    if (outcome == Outcome::Interrupted) {
        progress.message(session.stopText());
        progress.message(ConverterStateText(WriteStage::BeforeFrames, {}, 0));
    } else {
        progress.message(session.errorText());
    }
    return ExitStatusOf(outcome);
}

} // namespace

std::optional<int> ConnectOrFail(ConverterSession &session, const CtlOptions &options, Progress &progress)
{
    session.setAllowSharedPort(options.force);
    const Outcome outcome = session.connect(options.start, options.detect);
    if (outcome != Outcome::Done)
        return Failed(session, progress, outcome);
    progress.message(QStringLiteral("Connected: %1.").arg(session.describe(session.settings())));
    return std::nullopt;
}

std::optional<int> ReadOrFail(ConverterSession &session, Progress &progress, protocol::ConverterReport &report)
{
    QString text;
    const Outcome outcome = session.readReport(text);
    if (outcome != Outcome::Done)
        return Failed(session, progress, outcome);
    report = protocol::ReadReport(text);
    // A reply that parses to no settings at all counts as no answer rather than as an empty
    // report.
    if (report.isEmpty()) {
        progress.message(QStringLiteral("The converter's reply to IPCONFIG holds no settings."));
        return ExitNoAnswer;
    }
    for (const QString &key : RepeatedReportKeys(text))
        progress.message(QStringLiteral("The converter's report gives %1 more than once; the last line counts.").arg(key));
    return std::nullopt;
}

std::optional<int> ReadWholeOrFail(ConverterSession &session, Progress &progress, protocol::ConverterReport &report)
{
    if (const std::optional<int> failed = ReadOrFail(session, progress, report))
        return failed;
    const QStringList missing = MissingSettingKeys(report);
    if (missing.isEmpty())
        return std::nullopt;
    progress.message(QStringLiteral("The converter's report lacks %1.").arg(missing.join(QStringLiteral(", "))));
    return ExitNoAnswer;
}
