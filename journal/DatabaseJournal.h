#pragma once

#include "journal/JournalState.h"
#include "journal/OutcomeSpool.h"
#include "serial/StopRequests.h"

#include <QByteArrayList>
#include <QString>

#include <functional>
#include <optional>

struct pg_conn;
struct pg_result;

// provision's journal in a PostgreSQL database that several benches share (libpq). Each
// reservation is one transaction under the journal's advisory lock, and the values it hands
// out are rows that the database keeps unique. While the server is away a reservation waits
// (said once, tried again every second) and an outcome goes to the spool, written to the
// database once it is back.
class DatabaseJournal : public JournalState
{
public:
    DatabaseJournal(QString connection, QString bench, StopRequests stop = {}, Notice notice = {});
    ~DatabaseJournal() override;
    DatabaseJournal(const DatabaseJournal &) = delete;
    DatabaseJournal &operator=(const DatabaseJournal &) = delete;

    bool open() override;
    int openFailureStatus() const override;
    QString shownName() const override { return shown_; }
    // With the outcomes kept in the spool.
    int unrecordedCount() const override;
    QString missingText() override;
    bool update(const std::function<QByteArray(const JournalContents &)> &decide) override;
    bool append(const QByteArray &line) override;
    // Only this bench's: the other benches' may be under way.
    QList<JournalEntry> unfinishedUnits(const JournalContents &contents) const override;

    // The digest is of the events' lines, each with its line break.
    bool readWhole(JournalContents &into, QByteArray &digest) override;
    int readFailureStatus() const override;
    bool shared() const override { return true; }
    ImportResult import(const QList<QByteArray> &lines, const QByteArray &digest, const QString &file,
                        qint64 units) override;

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
    QString serverReason() const;

    QString connection_;
    QString shown_;
    QString bench_;
    pg_conn *conn_ = nullptr;
    int openStatus_ = 0;
    bool waitTold_ = false;
    std::optional<OutcomeSpool> spool_;
    JournalContents read_ = CompactJournal();
    qint64 lastId_ = 0;
};
