#pragma once

#include "ctl/core/StopRequests.h"
#include "ctl/provision/JournalStore.h"
#include "ctl/provision/OutcomeSpool.h"

#include <QByteArrayList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

struct pg_conn;
struct pg_result;

// provision's journal in a PostgreSQL database that several benches share (libpq). Each
// reservation is one transaction under the journal's advisory lock, and the values it hands
// out are rows that the database keeps unique. While the server is away a reservation waits
// (said once, tried again every second) and an outcome goes to the spool, written to the
// database once it is back.
class DatabaseJournal : public JournalStore
{
public:
    using Notice = std::function<void(const QString &)>;
    DatabaseJournal(QString connection, QString bench, StopRequests stop = {}, Notice notice = {});
    ~DatabaseJournal() override;
    DatabaseJournal(const DatabaseJournal &) = delete;
    DatabaseJournal &operator=(const DatabaseJournal &) = delete;

    bool open() override;
    int openFailureStatus() const override;
    QString shownName() const override { return shown_; }
    QString errorText() const override;
    bool interrupted() const override;
    int unrecordedCount() const override;
    QString missingText() override;
    bool update(const std::function<QByteArray(const JournalContents &)> &decide) override;
    bool append(const QByteArray &line) override;
    bool read(JournalContents &into) override;
    // Only this bench's: the other benches' may be under way.
    QList<JournalEntry> unfinishedUnits(const JournalContents &contents) const override;

    // journal export and summary: every event, whole (read() keeps only what provision needs).
    bool readWhole(JournalContents &into);

    // journal import: the lines of a file journal, in one transaction, when the database holds
    // no unit yet. Says what it did in `said`; false with errorText() and the exit status.
    enum class ImportResult { Imported, AlreadyImported, Refused, Failed };
    ImportResult import(const QList<QByteArray> &lines, const QByteArray &digest, const QString &file, qint64 units);

private:
    enum class Step { Done, Failed, Lost };
    struct Result;
    Step exec(const char *sql, const QByteArrayList &parameters, Result *into = nullptr);
    Step transaction(const std::function<Step()> &body);
    Step createSchema();
    Step readNew();
    Step insertLine(const QByteArray &line, bool once);
    bool connected() const;
    bool drainSpool();
    bool waitASecond(int stopsBefore);
    bool fail(const QString &what);
    QString serverReason() const;
    int stopCount() const;

    QString connection_;
    QString shown_;
    QString bench_;
    StopRequests stop_;
    Notice notice_;
    pg_conn *conn_ = nullptr;
    mutable std::mutex mutex_;
    QString error_;
    int openStatus_ = 0;
    bool interrupted_ = false;
    int unrecorded_ = 0;
    bool waitTold_ = false;
    std::optional<OutcomeSpool> spool_;
    JournalContents read_ = CompactJournal();
    qint64 lastId_ = 0;
};
