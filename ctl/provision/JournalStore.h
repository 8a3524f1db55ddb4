#pragma once

#include "ctl/core/JournalLines.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Where provision keeps its journal: a file on this machine, or a database that several
// benches share. Both keep the same promises: a unit's values are taken and recorded in one
// step, no value is handed out twice, and every outcome is recorded or said to be missing.
class JournalStore
{
public:
    virtual ~JournalStore() = default;

    // Opens or connects; false with errorText() and the exit status that says why.
    virtual bool open() = 0;
    virtual int openFailureStatus() const = 0;
    // The journal as messages name it: the path, or the connection with its password masked.
    virtual QString shownName() const = 0;
    virtual QString errorText() const = 0;
    // Whether the last failure was a stop request during a wait.
    virtual bool interrupted() const = 0;
    // Outcomes it does not hold: lost ones, and (a database's) ones kept in the spool meanwhile.
    virtual int unrecordedCount() const = 0;
    // Said in the summary after the journal's name: what is missing from it and where it is.
    // A database's spool is tried once more first.
    virtual QString missingText() = 0;

    // With every other writer shut out: lets `decide` make a line from what the journal holds
    // (empty: none) and records that line. Gives up at a stop request.
    virtual bool update(const std::function<QByteArray(const JournalContents &)> &decide) = 0;
    // Records one outcome line. Gives up waiting only at a stop request made during the wait:
    // a run that is finishing its unit still records it.
    virtual bool append(const QByteArray &line) = 0;
    // What the journal holds.
    virtual bool read(JournalContents &into) = 0;
    // The units without outcome that were this run's to finish: a killed run's, reported at the
    // next start.
    virtual QList<JournalEntry> unfinishedUnits(const JournalContents &contents) const = 0;
};
