#pragma once

#include "journal/JournalStore.h"
#include "serial/StopRequests.h"

#include <functional>
#include <memory>

// The journal that --journal (or journal's argument) names: a database for a libpq connection
// text, else a file, opened for `access`. The one place that tells them apart.
std::unique_ptr<JournalStore> MakeJournalStore(const QString &journal, const QString &bench, StopRequests stop,
                                               JournalNoticeSink notice, JournalAccess access = JournalAccess::Provision);
