#include "journal/OpenJournal.h"

#include "journal/ConnectionText.h"
#include "journal/DatabaseJournal.h"
#include "journal/FileJournal.h"

std::unique_ptr<JournalStore> MakeJournalStore(const QString &journal, const QString &bench, StopRequests stop,
                                               JournalNoticeSink notice, JournalAccess access)
{
    // A database opens as on every bench (its tables made when missing, its spool written):
    // only a file is kept from being made or written.
    if (IsDatabaseConnection(journal))
        return std::make_unique<DatabaseJournal>(journal, bench, std::move(stop), std::move(notice));
    return std::make_unique<FileJournal>(journal, std::move(stop), std::move(notice), access);
}
