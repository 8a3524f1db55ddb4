#pragma once

#include "journal/JournalStore.h"
#include "serial/StopRequests.h"

#include <QString>

#include <mutex>

// What a file journal and a database journal keep alike: the last failure, the outcomes they
// could not record, and the stop requests and notices they were given.
class JournalState : public JournalStore
{
public:
    using Notice = JournalNoticeSink;

    QString errorText() const override;
    bool interrupted() const override;
    int unrecordedCount() const override;
    // An update that decides to write nothing: read under the same exclusion as a reservation.
    bool read(JournalContents &into) override;

protected:
    JournalState(StopRequests stop, Notice notice);

    int stopCount() const;
    // Tells the operator, when anyone listens.
    void tell(JournalNotice::Kind kind, const QString &text) const;
    // Keeps "journal <shown name>: <what>" for errorText(); false, so that a failure returns it.
    bool fail(const QString &what);
    // A wait (for "its lock", "the database") that a stop request ended.
    bool waitEnded(const QString &what);
    // "2 outcomes not recorded in it, see stderr".
    static QString UnrecordedText(int count);

    // A journal's threads share it: every use holds this.
    mutable std::mutex mutex_;
    QString error_;
    bool interrupted_ = false;
    int unrecorded_ = 0;

private:
    StopRequests stop_;
    Notice notice_;
};
