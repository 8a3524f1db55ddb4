/*
 * Carries a write plan through a connected session: the frames and RESET through sendAndReset, the
 * restart wait, then a read-back compared with the plan. result.stage is raised before each step,
 * so when a step fails, Stop fills in the status, the reason and the state sentence for that stage
 * and tells them to the narration. The beforeReset check captures result and notTheUnit by
 * reference, so what it finds during sendAndReset is seen after that returns.
 */
#include "converter/ConverterWrite.h"

#include "converter/ConverterSession.h"
#include "converter/ExitStatus.h"
#include "converter/Narration.h"
#include "converter/ReportChecks.h"
#include "converter/SessionTexts.h"
#include "protocol/SettingsTable.h"

namespace {

// A non-empty reason is told first; the state line is told every time, counted against every
// writable setting.
SendResult Stop(SendResult result, int status, const QString &reason, Narration &progress)
{
    result.status = status;
    result.reason = reason;
    if (!reason.isEmpty())
        progress.message(reason);
    result.state = ConverterStateText(result.stage, result.sentKeys, int(protocol::WritableSettings().size()));
    progress.message(result.state);
    return result;
}

} // namespace

SendResult SendPlan(ConverterSession &session, const WritePlan &plan, const SendOptions &options, Narration &progress)
{
    SendResult result;
    const auto failed = [&](Outcome outcome) {
        // An interrupted step takes the stop's own text, any other the session's errorText.
        const QString reason = outcome == Outcome::Interrupted ? session.stopText() : session.errorText();
        return Stop(result, ExitStatusOf(outcome), reason, progress);
    };

    if (session.stopAsked())
        return failed(Outcome::Interrupted);
    progress.message(QStringLiteral("Sending %1 settings, then RESET.").arg(plan.frames.size()));
    // A unit taken off the line during the frames, or swapped for another, gets no RESET.
    QString notTheUnit;
    std::function<Outcome()> beforeReset;
    if (options.unitDeviceId) {
        beforeReset = [&]() {
            protocol::ConverterReport now;
            const Outcome read = session.readWholeReport(now);
            // Interrupted and Lost pass through unchanged; any other failed read, or another
            // device id, sets notTheUnit and answers NoAnswer so RESET is not written.
            if (read == Outcome::Interrupted || read == Outcome::Lost)
                return read;
            if (read != Outcome::Done) {
                notTheUnit = UnitSilentBeforeResetText();
                return Outcome::NoAnswer;
            }
            if (DeviceIdOf(now) != *options.unitDeviceId) {
                result.swapped = true;
                notTheUnit = UnitSwappedText();
                return Outcome::NoAnswer;
            }
            return Outcome::Done;
        };
    }
    int sent = 0;
    const Outcome sending = session.sendAndReset(plan.frames, sent, beforeReset);
    // The i-th frame sent is named by the i-th writable setting.
    for (int i = 0; i < sent; ++i)
        result.sentKeys << QLatin1String(protocol::WritableSettings()[size_t(i)].name);
    // Frames even when none went out; ConverterStateText then says nothing was sent.
    result.stage = WriteStage::Frames;
    // notTheUnit is set only inside beforeReset, after every frame; a swapped unit exits as a lost
    // link, a silent one as no answer.
    if (sending != Outcome::Done && !notTheUnit.isEmpty())
        return Stop(result, result.swapped ? int(ExitLinkLost) : int(ExitNoAnswer), notTheUnit, progress);
    if (sending != Outcome::Done)
        return failed(sending);
    result.resetSent = true;
    result.stage = WriteStage::AfterReset;
    // A signal during the frames let them and RESET go out; it stops here.
    if (session.stopAsked())
        return failed(Outcome::Interrupted);

    result.stage = WriteStage::Verifying;
    if (const Outcome back = session.awaitRestart(plan.next, options.restartTimeoutMs); back != Outcome::Done)
        return failed(back);
    if (options.verify)
        progress.verifying();
    if (!options.verify) {
        progress.message(QStringLiteral("The converter answered after its restart; its settings were not read back (--no-verify)."));
        return result;
    }
    if (options.unitDeviceId) {
        if (const Outcome read = session.readWholeReport(result.after); read != Outcome::Done)
            return failed(read);
        if (DeviceIdOf(result.after) != *options.unitDeviceId) {
            result.swapped = true;
            return Stop(result, ExitLinkLost, UnitSwappedText(), progress);
        }
    } else {
        QString text;
        if (const Outcome read = session.readReport(text); read != Outcome::Done)
            return failed(read);
        result.after = protocol::ReadReport(text);
    }
    const QStringList differences = Differences(plan.settings, result.after);
    if (!differences.isEmpty()) {
        for (const QString &difference : differences)
            progress.message(QStringLiteral("Differs: ") + difference);
        result.stage = WriteStage::Differs;
        // With no reason, Stop tells only the state line; the reason is filled in afterwards for
        // the result alone.
        result = Stop(result, ExitDifferences, QString(), progress);
        // Said by the Differs lines above; the journal keeps it in a word.
        result.reason = QStringLiteral("the converter reports other values than were sent");
        return result;
    }
    progress.message(QStringLiteral("Verified: the converter reports what was sent."));
    return result;
}
