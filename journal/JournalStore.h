#pragma once

#include "journal/JournalLines.h"

#include <QByteArray>
#include <QString>

#include <functional>

// What a journal tells the operator while the line runs: a wait for its database and the end
// of that wait are typed, so that a view can show them per port.
struct JournalNotice {
    enum class Kind { Note, DatabaseWaiting, DatabaseBack };
    Kind kind = Kind::Note;
    QString text;
};
using JournalNoticeSink = std::function<void(const JournalNotice &)>;

// What a command does with its journal. A file only read is never created and never written.
enum class JournalAccess { Provision, Read };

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

    // journal export, summary and import: every event, whole (read() keeps only what provision
    // needs), and the sha256 of the text they were read from, which tells an import done before.
    // False with errorText() and readFailureStatus(), or interrupted() when a stop request ended
    // the wait for it.
    virtual bool readWhole(JournalContents &into, QByteArray &digest) = 0;
    virtual int readFailureStatus() const = 0;

    // Whether several benches share it (a database): only such a journal takes a file
    // journal's lines.
    virtual bool shared() const = 0;
    // journal import: the lines of a file journal, in one transaction, when the journal holds no
    // unit yet. Refused and Failed with errorText().
    enum class ImportResult { Imported, AlreadyImported, Refused, Failed };
    virtual ImportResult import(const QList<QByteArray> &lines, const QByteArray &digest, const QString &file,
                                qint64 units) = 0;
};
