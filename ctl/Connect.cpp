#include "ctl/Connect.h"

#include "ctl/ExitStatus.h"
#include "ctl/Progress.h"
#include "protocol/Report.h"

std::optional<int> ConnectOrFail(ConverterSession &session, const CtlOptions &options, Progress &progress)
{
    const Outcome outcome = session.connect(options.start, options.detect);
    if (outcome != Outcome::Done) {
        progress.message(session.errorText());
        return ExitStatusOf(outcome);
    }
    progress.message(QStringLiteral("Connected: %1.").arg(session.describe(session.settings())));
    return std::nullopt;
}

std::optional<int> ReadOrFail(ConverterSession &session, Progress &progress, protocol::ConverterReport &report)
{
    QString text;
    const Outcome outcome = session.readReport(text);
    if (outcome != Outcome::Done) {
        progress.message(session.errorText());
        return ExitStatusOf(outcome);
    }
    report = protocol::ReadReport(text);
    if (report.isEmpty()) {
        progress.message(QStringLiteral("The converter's reply to IPCONFIG holds no settings."));
        return ExitNoAnswer;
    }
    return std::nullopt;
}
