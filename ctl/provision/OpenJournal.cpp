/*
 * Picks the journal store that the --journal text names: a DatabaseJournal for the bench when the
 * text is a database connection, else a file Journal at that path.
 */
#include "ctl/provision/OpenJournal.h"

#include "ctl/core/ConnectionText.h"
#include "ctl/provision/DatabaseJournal.h"
#include "ctl/provision/Journal.h"

std::unique_ptr<JournalStore> MakeJournalStore(const QString &journal, const QString &bench, StopRequests stop,
                                               std::function<void(const QString &)> notice)
{
    if (IsDatabaseConnection(journal))
        return std::make_unique<DatabaseJournal>(journal, bench, std::move(stop), std::move(notice));
    return std::make_unique<Journal>(journal, std::move(stop), std::move(notice));
}
