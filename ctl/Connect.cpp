/*
 * Runs the first steps that several commands share: connecting to the converter and reading its
 * IPCONFIG report. Each returns nothing when the command may go on, or the exit status to stop
 * with. Every failed session step passes through Failed, which prints why and maps the Outcome to
 * its exit status.
 */
#include "ctl/Connect.h"

#include "ctl/ConverterStateText.h"
#include "ctl/ConverterWrite.h"
#include "ctl/ExitStatus.h"
#include "ctl/Progress.h"
#include "protocol/Report.h"

namespace {

int Failed(const ConverterSession &session, Progress &progress, Outcome outcome)
{
    // An interrupted step prints the interruption and the converter's state before any frame was
    // written, instead of the session's error text.
    if (outcome == Outcome::Interrupted) {
        progress.message(InterruptedText());
        progress.message(ConverterStateText(WriteStage::BeforeFrames, {}, 0));
    } else {
        progress.message(session.errorText());
    }
    return ExitStatusOf(outcome);
}

} // namespace

std::optional<int> ConnectOrFail(ConverterSession &session, const CtlOptions &options, Progress &progress)
{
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
    if (report.isEmpty()) {
        progress.message(QStringLiteral("The converter's reply to IPCONFIG holds no settings."));
        return ExitNoAnswer;
    }
    return std::nullopt;
}
