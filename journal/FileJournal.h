#pragma once

#include "journal/JournalLines.h"
#include "journal/JournalState.h"
#include "serial/StopRequests.h"

#include <QByteArray>
#include <QString>

#include <functional>

// provision's journal file: only ever appended to, each line flushed to the disk (fsync)
// before the step it records goes on. Every use holds a lock on the file (flock), exclusive to
// write and shared to read, so that several lines of one process and several processes can
// share it. Every use also makes sure that the path still names the open file: a journal
// replaced meanwhile (an editor's save, sed -i) is opened and read again, never appended to
// unseen. What was read is kept, and each use reads only what was appended since.
class FileJournal : public JournalState
{
public:
    // `stop` ends a wait for the lock; `notice` tells the operator of such a wait and of a
    // journal that was replaced.
    explicit FileJournal(QString path, StopRequests stop = {}, Notice notice = {},
                         JournalAccess access = JournalAccess::Provision);
    ~FileJournal() override;
    FileJournal(const FileJournal &) = delete;
    FileJournal &operator=(const FileJournal &) = delete;

    // Opens (creating it when missing, unless it is only read), never a file that is not a
    // journal, and to write never through a symbolic link; false with errorText().
    bool open() override;
    int openFailureStatus() const override;
    QString path() const { return path_; }
    QString shownName() const override { return path_; }
    QString missingText() override;

    // Under the lock: reads the whole journal, lets `decide` make a line from it (empty: none)
    // and appends that line. False with errorText() when the journal cannot be read, is not
    // one to use (JournalContents::problems), or cannot be written. Gives up waiting for the
    // lock at any stop request.
    bool update(const std::function<QByteArray(const JournalContents &)> &decide) override;
    // Appends one line under the lock. Gives up waiting for the lock only at a stop request
    // made during the wait: a run that is finishing its unit still records it.
    bool append(const QByteArray &line) override;
    // One machine's file: every unit without outcome is a killed run's.
    QList<JournalEntry> unfinishedUnits(const JournalContents &contents) const override;

    // Under a shared lock, in pieces; gives up waiting for the lock at any stop request.
    bool readWhole(JournalContents &into, QByteArray &digest) override;
    int readFailureStatus() const override;
    bool shared() const override { return false; }
    // Refused: only a database takes an import.
    ImportResult import(const QList<QByteArray> &lines, const QByteArray &digest, const QString &file,
                        qint64 units) override;

private:
    int openPath();
    bool lock(int stopsBefore, int operation);
    bool waitForLock(int stopsBefore, int operation);
    QString waitingText() const;
    bool readPieces(off_t from, const std::function<void(const QByteArray &)> &take, QByteArray &tail);
    bool readLocked();
    JournalContents withTail() const;
    bool appendLocked(const QByteArray &line, bool endsMidLine);
    bool failErrno(const QString &what);

    QString path_;
    JournalAccess access_;
    int fd_ = -1;
    // What was read of the open file, up to the end of its last whole line.
    JournalContents read_ = CompactJournal();
    off_t readTo_ = 0;
    QByteArray tail_; // a last line without its line break
};
