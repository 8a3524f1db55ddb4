#include "ctl/commands/Commands.h"
#include "ctl/core/ConnectionText.h"
#include "ctl/core/ExitStatus.h"
#include "ctl/core/JournalExport.h"
#include "ctl/core/Printable.h"
#include "ctl/provision/DatabaseJournal.h"
#include "ctl/shell/Interruption.h"
#include "ctl/shell/Progress.h"
#include "ctl/shell/StandardOutput.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>

namespace {

// A file journal, read as it is: never created, never locked (it is only read).
bool ReadFileJournal(const QString &path, QByteArray &text, JournalContents &contents, Progress &progress)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        progress.message(QStringLiteral("journal %1: cannot be read: %2")
                             .arg(Printable(path), QFileInfo::exists(path) ? QStringLiteral("not a readable regular file")
                                                                            : QStringLiteral("no such file")));
        return false;
    }
    text = file.readAll();
    contents = ReadJournal(text);
    if (!contents.problems.isEmpty()) {
        progress.message(QStringLiteral("journal %1: %2").arg(Printable(path), contents.problems.join(QStringLiteral("; "))));
        return false;
    }
    for (const qint64 line : contents.unreadableLines)
        progress.message(QStringLiteral("journal %1: line %2 cannot be read (cut off?); it is skipped.").arg(Printable(path)).arg(line));
    return true;
}

std::unique_ptr<DatabaseJournal> OpenDatabase(const QString &connection, Progress &progress, int &status)
{
    auto database = std::make_unique<DatabaseJournal>(connection, QString(), SignalStopRequests(),
                                                      [&progress](const QString &text) { progress.message(text); });
    if (database->open())
        return database;
    progress.message(database->errorText());
    status = database->openFailureStatus();
    return nullptr;
}

int Show(const QString &journal, bool summary, bool csv, Progress &progress)
{
    JournalContents contents;
    if (IsDatabaseConnection(journal)) {
        int status = ExitDone;
        const std::unique_ptr<DatabaseJournal> database = OpenDatabase(journal, progress, status);
        if (!database)
            return status;
        if (!database->readWhole(contents)) {
            progress.message(database->errorText());
            return ExitCannotOpen;
        }
    } else {
        QByteArray text;
        if (!ReadFileJournal(journal, text, contents, progress))
            return ExitRefused;
    }
    const QList<UnitRow> rows = UnitRows(contents);
    const QByteArray output = summary ? JournalSummary(rows).toUtf8() : csv ? ExportCsv(rows) : ExportJsonLines(rows);
    return PrintResult(output) ? ExitDone : ExitUsage;
}

int Import(const QString &file, const QString &connection, Progress &progress)
{
    if (!IsDatabaseConnection(connection)) {
        progress.message(QStringLiteral("journal import: %1 is no database connection (postgresql://..., host=... dbname=...)")
                             .arg(Printable(MaskedConnection(connection))));
        return ExitUsage;
    }
    QByteArray text;
    JournalContents contents;
    if (!ReadFileJournal(file, text, contents, progress))
        return ExitRefused;
    QList<QByteArray> lines;
    QSet<qint64> units;
    for (const JournalEntry &entry : std::as_const(contents.entries)) {
        lines << QJsonDocument(entry.object).toJson(QJsonDocument::Compact);
        units.insert(entry.unit);
    }
    int status = ExitDone;
    const std::unique_ptr<DatabaseJournal> database = OpenDatabase(connection, progress, status);
    if (!database)
        return status;
    const QByteArray digest = QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
    const QString name = Printable(database->shownName());
    switch (database->import(lines, digest, QFileInfo(file).absoluteFilePath(), units.size())) {
    case DatabaseJournal::ImportResult::Imported:
        progress.message(QStringLiteral("journal %1: %2 units imported into %3; their sequences and unit numbers go on there.")
                             .arg(Printable(file))
                             .arg(units.size())
                             .arg(name));
        return ExitDone;
    case DatabaseJournal::ImportResult::AlreadyImported:
        progress.message(QStringLiteral("journal %1 was imported into %2 already: nothing was done.").arg(Printable(file), name));
        return ExitDone;
    case DatabaseJournal::ImportResult::Refused:
        progress.message(database->errorText());
        progress.message(QStringLiteral("Nothing was imported."));
        return ExitRefused;
    case DatabaseJournal::ImportResult::Failed: break;
    }
    progress.message(database->errorText());
    progress.message(QStringLiteral("Nothing was imported."));
    return ExitJournal;
}

} // namespace

int RunJournal(const CtlOptions &options, Progress &progress)
{
    const QStringList &given = options.journalArguments;
    if (options.journalAction == QLatin1String("import"))
        return Import(given.value(0), given.value(1), progress);
    return Show(given.value(0), options.journalAction == QLatin1String("summary"), options.csv, progress);
}
