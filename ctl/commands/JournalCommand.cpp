/*
 * Runs the journal command. Show prints a journal's units as a summary, CSV or JSON Lines; import
 * copies a file journal into a database connection. Both follow MakeStore, Open, then ReadWhole,
 * and each step returns ExitDone or the status that ends the command. Problems found while reading
 * refuse, while unreadable lines are only reported and skipped. Import opens the database only
 * after the file has been read whole.
 */
#include "converter/ExitStatus.h"
#include "ctl/commands/Commands.h"
#include "ctl/shell/Interruption.h"
#include "ctl/shell/Progress.h"
#include "ctl/shell/StandardOutput.h"
#include "journal/ConnectionText.h"
#include "journal/JournalExport.h"
#include "journal/OpenJournal.h"
#include "serial/Printable.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>

#include <memory>

namespace {

std::unique_ptr<JournalStore> MakeStore(const QString &journal, JournalAccess access, Progress &progress)
{
    // Store notices go to progress as they arrive; the lambda holds progress by reference, so the
    // store must not outlive it.
    return MakeJournalStore(journal, QString(), SignalStopRequests(),
                            [&progress](const JournalNotice &notice) { progress.message(notice.text); }, access);
}

// ExitDone, or the exit status that says why it cannot be opened.
int Open(JournalStore &journal, Progress &progress)
{
    if (journal.open())
        return ExitDone;
    progress.message(journal.errorText());
    return journal.openFailureStatus();
}

// Every event of an open journal: ExitDone, or the exit status that says why not.
int ReadWhole(JournalStore &journal, JournalContents &contents, QByteArray &digest, Progress &progress)
{
    if (!journal.readWhole(contents, digest)) {
        progress.message(journal.errorText());
        // An interrupted read gives ExitInterrupted rather than the store's read failure status.
        return journal.interrupted() ? ExitInterrupted : journal.readFailureStatus();
    }
    const QString name = Printable(journal.shownName());
    if (!contents.problems.isEmpty()) {
        progress.message(QStringLiteral("journal %1: %2").arg(name, contents.problems.join(QStringLiteral("; "))));
        return ExitRefused;
    }
    for (const qint64 line : contents.unreadableLines)
        progress.message(QStringLiteral("journal %1: line %2 cannot be read (cut off?); it is skipped.").arg(name).arg(line));
    return ExitDone;
}

int Show(const QString &name, bool summary, bool csv, Progress &progress)
{
    const std::unique_ptr<JournalStore> journal = MakeStore(name, JournalAccess::Read, progress);
    if (const int status = Open(*journal, progress); status != ExitDone)
        return status;
    JournalContents contents;
    QByteArray digest;
    if (const int status = ReadWhole(*journal, contents, digest, progress); status != ExitDone)
        return status;
    const QList<UnitRow> rows = UnitRows(contents);
    // The summary takes precedence over --csv; with neither, the rows go out as JSON Lines.
    const QByteArray output = summary ? JournalSummary(rows).toUtf8() : csv ? ExportCsv(rows) : ExportJsonLines(rows);
    return PrintResult(output) ? ExitDone : ExitUsage;
}

int Import(const QString &file, const QString &connection, Progress &progress)
{
    const std::unique_ptr<JournalStore> database = MakeStore(connection, JournalAccess::Provision, progress);
    // shared() tells a database from a file journal. The connection is tested before the file is
    // opened, so swapped arguments fail with ExitUsage before anything is read.
    if (!database->shared()) {
        progress.message(QStringLiteral("journal import: %1 is no database connection (postgresql://..., host=... dbname=...)")
                             .arg(Printable(MaskedConnection(connection))));
        return ExitUsage;
    }
    const std::unique_ptr<JournalStore> journal = MakeStore(file, JournalAccess::Read, progress);
    if (journal->shared()) {
        progress.message(QStringLiteral("journal import: %1 is a database; what is imported is a file journal")
                             .arg(Printable(journal->shownName())));
        return ExitUsage;
    }
    if (const int status = Open(*journal, progress); status != ExitDone)
        return status;
    JournalContents contents;
    QByteArray digest;
    if (const int status = ReadWhole(*journal, contents, digest, progress); status != ExitDone)
        return status;
    QList<QByteArray> lines;
    QSet<qint64> units;
    // Each entry goes back out as one compact JSON line, and the set counts distinct units.
    // Example: entries for units 7, 7 and 8 make three lines and 2 units.
    for (const JournalEntry &entry : std::as_const(contents.entries)) {
        lines << QJsonDocument(entry.object).toJson(QJsonDocument::Compact);
        units.insert(entry.unit);
    }
    if (const int status = Open(*database, progress); status != ExitDone)
        return status;
    const QString name = Printable(database->shownName());
    switch (database->import(lines, digest, QFileInfo(file).absoluteFilePath(), units.size())) {
    case JournalStore::ImportResult::Imported:
        progress.message(QStringLiteral("journal %1: %2 units imported into %3; their sequences and unit numbers go on there.")
                             .arg(Printable(file))
                             .arg(units.size())
                             .arg(name));
        return ExitDone;
    case JournalStore::ImportResult::AlreadyImported:
        progress.message(QStringLiteral("journal %1 was imported into %2 already: nothing was done.").arg(Printable(file), name));
        return ExitDone;
    case JournalStore::ImportResult::Refused:
        progress.message(database->errorText());
        progress.message(QStringLiteral("Nothing was imported."));
        return ExitRefused;
    // Failed drops out of the switch to the shared messages below, ending with ExitJournal instead
    // of ExitRefused.
    case JournalStore::ImportResult::Failed: break;
    }
    progress.message(database->errorText());
    progress.message(QStringLiteral("Nothing was imported."));
    return ExitJournal;
}

} // namespace

int RunJournal(const CtlOptions &options, Progress &progress)
{
    const QStringList &given = options.journalArguments;
    // import takes FILE, then CONNECTION; an absent argument becomes an empty string through
    // value().
    if (options.journalAction == QLatin1String("import"))
        return Import(given.value(0), given.value(1), progress);
    // Any other action shows the journal, as a summary only when the action is "summary".
    return Show(given.value(0), options.journalAction == QLatin1String("summary"), options.csv, progress);
}
