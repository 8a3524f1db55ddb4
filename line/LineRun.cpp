/*
 * Runs the whole provisioning line. RunLine sets up from the options and refuses before anything
 * is sent when the set-up has problems, a port is held by another program, or the journal cannot
 * be opened or read. It then reports what an existing journal holds, starts one thread per
 * parseable port, each running RunProvisionLine against one shared ProvisionRun, and waits for all
 * of them. Their statuses and the run's stop status are folded into a LineResult. RunNarration
 * carries the run's own messages to the sink with an empty port.
 */
#include "line/LineRun.h"

#include "converter/ConverterStateText.h"
#include "converter/ExitStatus.h"
#include "converter/Narration.h"
#include "converter/PortUsersCheck.h"
#include "converter/SerialLink.h"
#include "journal/OpenJournal.h"
#include "line/ProvisionLine.h"
#include "line/ProvisionRun.h"
#include "serial/PortMap.h"
#include "serial/Printable.h"

#include <QThread>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The run's own lines, not a port's.
class RunNarration : public Narration
{
public:
    // The sink is held by reference and must outlive the narration.
    explicit RunNarration(LineSink &sink)
        : sink_(sink)
    {
    }
    void message(const QString &text) override { sink_.message({LineMessage::Kind::Note, QString(), text}); }
    // The step's two numbers are dropped: only its text reaches the sink, as a Step message.
    void step(int, int, const QString &text) override { sink_.message({LineMessage::Kind::Step, QString(), text}); }

private:
    LineSink &sink_;
};

// What an existing journal says that the operator must know before the line starts.
void ReportJournal(const JournalStore &journal, const JournalContents &contents, LineSink &sink)
{
    const QString path = Printable(journal.shownName());
    const auto say = [&sink](const QString &text) { sink.message({LineMessage::Kind::Journal, QString(), text}); };
    // Unreadable lines are reported first, by number, then each unit reserved without an outcome.
    for (const qint64 line : contents.unreadableLines)
        say(QStringLiteral("journal %1: line %2 cannot be read (cut off?); it is skipped and left as it is.").arg(path).arg(line));
    for (const JournalEntry &entry : journal.unfinishedUnits(contents)) {
        // Lines written before every line carried the device leave it out.
        const QString device = entry.deviceId.isEmpty() ? QString() : QStringLiteral(" (device %1)").arg(Printable(entry.deviceId));
        say(QStringLiteral("journal %1: unit %2%3 on %4 was reserved at %5 and has no outcome: the run "
                           "stopped while it was being written, so it may be half-written. Its values "
                           "are not handed out again; check that unit.")
                .arg(path)
                .arg(entry.unit)
                .arg(device, Printable(entry.port), Printable(entry.object.value(QLatin1String("time")).toString())));
    }
}

// Each port is checked for other programs at the start, as read and write check theirs. True
// when the run may use every port.
bool PortsFree(const LineOptions &options, Narration &said)
{
    bool free = true;
    for (const QString &given : options.ports) {
        // A port that does not parse is passed over without a word; the thread loop in RunLine
        // passes it over too.
        const std::optional<PortName> port = ParsePortName(given);
        if (!port)
            continue;
        const QString refusal = CheckPortUsers(SerialLink(*port), options.force, said);
        if (!refusal.isEmpty())
            said.message(refusal);
        // The loop goes on after a refusal, so every port is checked and each refusal is said, not
        // just the first.
        free = free && refusal.isEmpty();
    }
    return free;
}

} // namespace

LineResult RunLine(const LineOptions &options, LineSink &sink, const StopRequests &stop)
{
    RunNarration said(sink);
    const ProvisionSetup setup = SetUpProvision(options, QDateTime::currentDateTime(), stop);
    // A stop request during set-up ends the run before any check, with the state text for a write
    // stopped before its first frame.
    if (stop.made() > 0) {
        said.message(stop.text());
        said.message(ConverterStateText(WriteStage::BeforeFrames, {}, 0));
        return {.status = ExitInterrupted};
    }
    // Each problem, then that nothing went out.
    const auto nothingSent = [&said](const QStringList &problems, int status) {
        for (const QString &problem : problems)
            said.message(problem);
        said.message(QStringLiteral("Nothing was sent."));
        return LineResult{.status = status};
    };
    if (!setup.problems.isEmpty())
        return nothingSent(setup.problems, ExitRefused);
    for (const QString &note : setup.notes)
        said.message(note);
    // Ports are checked before the journal is opened, so a busy port leaves the journal untouched.
    if (!PortsFree(options, said))
        return {.status = ExitCannotOpen};

    // The run is built before the store because the store's notice callback forwards to
    // run.journalNotice; setJournal then hands the store back to the run.
    ProvisionRun run(setup, options, sink, stop);
    const std::unique_ptr<JournalStore> store
        = MakeJournalStore(options.journal, setup.bench, stop, [&run](const JournalNotice &notice) { run.journalNotice(notice); });
    JournalStore &journal = *store;
    run.setJournal(journal);
    // The open's failure picks its own exit status.
    if (!journal.open())
        return nothingSent({journal.errorText()}, journal.openFailureStatus());
    {
        JournalContents contents;
        if (!journal.read(contents))
            return nothingSent({journal.errorText()}, journal.interrupted() ? ExitInterrupted : ExitRefused);
        ReportJournal(journal, contents, sink);
    } // the journal keeps its own

    // Each status starts as ExitDone, so a port that did not parse and never ran counts as done.
    std::vector<int> statuses(size_t(options.ports.size()), ExitDone);
    std::vector<std::unique_ptr<QThread>> lines;
    for (qsizetype i = 0; i < options.ports.size(); ++i) {
        const std::optional<PortName> port = ParsePortName(options.ports[i]);
        if (!port)
            continue;
        // A reference into statuses stays valid because the vector is never resized; each thread
        // writes only its own element, and it is read only after every thread has been waited for.
        int &status = statuses[size_t(i)];
        lines.emplace_back(QThread::create([port = *port, &run, &status] {
            // The journal keeps a path port's path as given, not as a message would escape it.
            status = RunProvisionLine(port, ShownPortName(port.number, port.devicePath), run);
        }));
        lines.back()->start();
    }
    // Every line must end before the counts are read and before run, statuses and the journal go
    // out of scope.
    for (const auto &line : lines)
        line->wait();

    LineResult result;
    result.ran = true;
    result.journal = journal.shownName();
    result.status = ExitDone;
    // Precedence: a stop request, then a status some line stopped the run with, then the worst
    // line status, which counts only when the count was not reached. With a count of 10 and 10
    // units done, the result is ExitDone even if one port ended with ExitCannotOpen.
    if (stop.made() > 0)
        result.status = ExitInterrupted;
    else if (run.stopStatus() != 0)
        result.status = run.stopStatus();
    else if ((options.count == 0 || run.doneCount() < options.count) && !statuses.empty())
        result.status = *std::max_element(statuses.begin(), statuses.end());
    result.done = run.doneCount();
    result.failed = run.failedCount();
    result.missing = journal.missingText();
    return result;
}
