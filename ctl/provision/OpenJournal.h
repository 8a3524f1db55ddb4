#pragma once

#include "ctl/core/StopRequests.h"
#include "ctl/provision/JournalStore.h"

#include <functional>
#include <memory>

// The journal that --journal names: a database for a libpq connection text, else a file.
std::unique_ptr<JournalStore> MakeJournalStore(const QString &journal, const QString &bench, StopRequests stop,
                                               std::function<void(const QString &)> notice);
