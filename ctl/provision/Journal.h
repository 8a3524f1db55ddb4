#pragma once

#include "ctl/core/JournalLines.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <mutex>

// provision's journal file: only ever appended to, each line flushed to the disk (fsync)
// before the step it records goes on. Every use holds an exclusive lock on the file (flock),
// so that several lines of one process and several processes can share it.
class Journal
{
public:
    explicit Journal(QString path);
    ~Journal();
    Journal(const Journal &) = delete;
    Journal &operator=(const Journal &) = delete;

    // Opens (creating it when missing); false with errorText().
    bool open();
    QString path() const { return path_; }
    QString errorText() const { return error_; }

    // Under the lock: reads the whole journal, lets `decide` make a line from it (empty: none)
    // and appends that line. False with errorText() when the journal cannot be read or written.
    bool update(const std::function<QByteArray(const JournalContents &)> &decide);
    // Appends one line under the lock.
    bool append(const QByteArray &line);
    // Reads it whole under the lock.
    bool read(JournalContents &into);

private:
    bool readLocked(QByteArray &text);
    bool appendLocked(const QByteArray &line, bool endsMidLine);
    bool fail(const QString &what);

    QString path_;
    int fd_ = -1;
    std::mutex mutex_; // flock excludes other processes, not this one's threads
    QString error_;
};
