#pragma once

#include "ctl/core/JournalLines.h"
#include "ctl/core/StopRequests.h"
#include "ctl/provision/JournalStore.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <mutex>

// provision's journal file: only ever appended to, each line flushed to the disk (fsync)
// before the step it records goes on. Every use holds an exclusive lock on the file (flock),
// so that several lines of one process and several processes can share it. Every use also
// makes sure that the path still names the open file: a journal replaced meanwhile (an
// editor's save, sed -i) is opened and read again, never appended to unseen. What was read
// is kept, and each use reads only what was appended since.
class Journal : public JournalStore
{
public:
    using Notice = std::function<void(const QString &)>;
    // `stop` ends a wait for the lock; `notice` tells the operator of such a wait and of a
    // journal that was replaced.
    explicit Journal(QString path, StopRequests stop = {}, Notice notice = {});
    ~Journal() override;
    Journal(const Journal &) = delete;
    Journal &operator=(const Journal &) = delete;

    // Opens (creating it when missing), never through a symbolic link, and never a file that
    // is not a journal; false with errorText().
    bool open() override;
    int openFailureStatus() const override;
    QString path() const { return path_; }
    QString shownName() const override { return path_; }
    QString errorText() const override;
    // Whether the last failure was a stop request while waiting for another process's lock.
    bool interrupted() const override;
    // Appends that failed: lines the journal does not hold.
    int unrecordedCount() const override;
    QString missingText() override;

    // Under the lock: reads the whole journal, lets `decide` make a line from it (empty: none)
    // and appends that line. False with errorText() when the journal cannot be read, is not
    // one to use (JournalContents::problems), or cannot be written. Gives up waiting for the
    // lock at any stop request.
    bool update(const std::function<QByteArray(const JournalContents &)> &decide) override;
    // Appends one line under the lock. Gives up waiting for the lock only at a stop request
    // made during the wait: a run that is finishing its unit still records it.
    bool append(const QByteArray &line) override;
    // Reads it under the lock.
    bool read(JournalContents &into) override;
    // One machine's file: every unit without outcome is a killed run's.
    QList<JournalEntry> unfinishedUnits(const JournalContents &contents) const override;

private:
    int openPath();
    bool lock(int stopsBefore);
    bool waitForLock(int stopsBefore);
    QString waitingText() const;
    bool readLocked();
    JournalContents withTail() const;
    bool appendLocked(const QByteArray &line, bool endsMidLine);
    bool fail(const QString &what);
    bool refuse(const QString &what);
    int stopCount() const;

    QString path_;
    StopRequests stop_;
    Notice notice_;
    int fd_ = -1;
    mutable std::mutex mutex_; // flock excludes other processes, not this one's threads
    QString error_;
    bool interrupted_ = false;
    int unrecorded_ = 0;
    // What was read of the open file, up to the end of its last whole line.
    JournalContents read_ = CompactJournal();
    off_t readTo_ = 0;
    QByteArray tail_; // a last line without its line break
};
