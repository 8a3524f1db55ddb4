#include "ctl/commands/Commands.h"
#include "ctl/core/ExitStatus.h"
#include "ctl/core/Printable.h"
#include "ctl/core/PortName.h"
#include "ctl/provision/OpenJournal.h"
#include "ctl/provision/ProvisionLine.h"
#include "ctl/session/PortUsersCheck.h"
#include "ctl/session/SerialLink.h"
#include "ctl/shell/Interruption.h"
#include "ctl/shell/LiveBoard.h"
#include "ctl/shell/Progress.h"
#include "ctl/shell/StandardOutput.h"
#include "serial/PortMap.h"

#include <QThread>

#include <memory>
#include <optional>
#include <vector>

namespace {

// What an existing journal says that the operator must know before the line starts.
void ReportJournal(const JournalStore &journal, const JournalContents &contents, Progress &progress)
{
    const QString path = Printable(journal.shownName());
    for (const qint64 line : contents.unreadableLines)
        progress.message(QStringLiteral("journal %1: line %2 cannot be read (cut off?); it is skipped and left as it is.")
                             .arg(path)
                             .arg(line));
    for (const JournalEntry &entry : journal.unfinishedUnits(contents)) {
        // Lines written before every line carried the device leave it out.
        const QString device = entry.deviceId.isEmpty() ? QString() : QStringLiteral(" (device %1)").arg(Printable(entry.deviceId));
        progress.message(QStringLiteral("journal %1: unit %2%3 on %4 was reserved at %5 and has no outcome: the run "
                                        "stopped while it was being written, so it may be half-written. Its values "
                                        "are not handed out again; check that unit.")
                             .arg(path)
                             .arg(entry.unit)
                             .arg(device, Printable(entry.port),
                                  Printable(entry.object.value(QLatin1String("time")).toString())));
    }
}

// Each port is checked for other programs at the start, as read and write check theirs. True
// when the run may use every port.
bool PortsFree(const CtlOptions &options, Progress &progress)
{
    bool free = true;
    for (const QString &given : options.ports) {
        const QString refusal = CheckPortUsers(SerialLink(*ParsePortName(given)), options.force, progress);
        if (!refusal.isEmpty())
            progress.message(refusal);
        free = free && refusal.isEmpty();
    }
    return free;
}

} // namespace

int RunProvision(const CtlOptions &options, Progress &progress)
{
    const ProvisionSetup setup = SetUpProvision(options, QDateTime::currentDateTime());
    if (InterruptCount() > 0)
        return StopBeforeSending(progress);
    if (!setup.problems.isEmpty())
        return RefuseBeforeSending(progress, setup.problems);
    for (const QString &note : setup.notes)
        progress.message(note);
    if (!PortsFree(options, progress))
        return ExitCannotOpen;

    // On a terminal one line per port is redrawn in place; --quiet keeps only the summary and
    // what is not a port's state.
    std::optional<LiveBoard> board;
    if (options.quiet || Progress::StandardErrorIsTerminal()) {
        QStringList ports;
        for (const QString &given : options.ports)
            ports << ShownName(*ParsePortName(given));
        QStringList keys;
        for (const Sequence &sequence : setup.sequences)
            keys << sequence.key;
        board.emplace(ports, keys, options.quiet);
    }
    Progress runProgress(false, {}, board ? &*board : nullptr);
    Progress &said = board ? runProgress : progress;
    const std::unique_ptr<JournalStore> store = MakeJournalStore(options.journal, setup.bench, SignalStopRequests(),
                                                                 [&said](const QString &text) { said.message(text); });
    JournalStore &journal = *store;
    if (!journal.open()) {
        if (journal.openFailureStatus() == ExitRefused)
            return RefuseBeforeSending(said, {journal.errorText()});
        said.message(journal.errorText());
        said.message(QStringLiteral("Nothing was sent."));
        return journal.openFailureStatus();
    }
    JournalContents contents;
    if (!journal.read(contents)) {
        if (!journal.interrupted())
            return RefuseBeforeSending(said, {journal.errorText()});
        said.message(journal.errorText());
        said.message(QStringLiteral("Nothing was sent."));
        return ExitInterrupted;
    }
    ReportJournal(journal, contents, said);
    contents = JournalContents(); // the journal keeps its own

    ProvisionRun run(setup, journal, options.start, options.restartTimeoutMs, options.count, options.again);
    run.setCheckNetworkMs(options.checkNetworkMs);
    run.setBoard(board ? &*board : nullptr);
    // One bar on a terminal would be drawn over by the other lines.
    const bool terminal = options.ports.size() == 1 && Progress::StandardErrorIsTerminal();
    std::vector<int> statuses(size_t(options.ports.size()), ExitDone);
    std::vector<std::unique_ptr<QThread>> lines;
    for (qsizetype i = 0; i < options.ports.size(); ++i) {
        const PortName port = *ParsePortName(options.ports[i]);
        int &status = statuses[size_t(i)];
        lines.emplace_back(QThread::create([port, &run, &status, terminal] {
            // The journal keeps a path port's path as given, not as a message would escape it.
            status = RunProvisionLine(port, ShownPortName(port.number, port.devicePath), run, terminal);
        }));
        lines.back()->start();
    }
    for (const auto &line : lines)
        line->wait();
    if (board)
        board->close();

    int status = ExitDone;
    if (InterruptCount() > 0)
        status = ExitInterrupted;
    else if (run.stopStatus() != 0)
        status = run.stopStatus();
    else if (options.count == 0 || run.doneCount() < options.count)
        status = *std::max_element(statuses.begin(), statuses.end());
    const int done = run.doneCount();
    const int failed = run.failedCount();
    // Never more than the journal holds without saying so.
    const QString summary = QStringLiteral("provisioned %1 unit%2, %3 failed (journal %4%5)\n")
                                .arg(done)
                                .arg(done == 1 ? "" : "s")
                                .arg(failed)
                                .arg(Printable(journal.shownName()), journal.missingText());
    if (!PrintResult(summary.toUtf8()) && status == ExitDone)
        status = ExitUsage;
    return status;
}
