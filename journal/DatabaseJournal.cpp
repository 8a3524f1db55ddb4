/*
 * Keeps the journal in PostgreSQL through libpq, with every public method holding mutex_ for its
 * whole run except update's one-second waits. open connects, makes or checks the tables under
 * their own advisory lock, picks a spool file from where the server is, and writes out whatever
 * that spool holds. update and append each first drain the spool, then run one transaction under
 * the journal's advisory lock: update reads the events added since lastId_, lets decide choose a
 * line and inserts it, while append only inserts. exec sorts every statement into Done, Failed
 * (the server refused, already reported through fail) or Lost (the connection is gone, reported by
 * the caller), and that sorting decides whether a caller retries, spools or gives up.
 */
#include "journal/DatabaseJournal.h"

#include "converter/ExitStatus.h"
#include "journal/ConnectionText.h"
#include "journal/DatabaseSchema.h"
#include "journal/NextValue.h"
#include "serial/Printable.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <libpq-fe.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// A server that went away is tried again this often.
constexpr int serverRetryMs = 1000;
// Stop requests are looked at this often during that wait.
constexpr int stopPollMs = 50;
// SQLSTATE unique_violation: the database refused to hand a value out twice.
constexpr char uniqueViolation[] = "23505";

// Parameters go as decimal text; the SQL casts them with ::bigint.
QByteArray Number(long long value)
{
    return QByteArray::number(value);
}

// A text parameter: an empty text is not SQL's null.
QByteArray Text(const QJsonValue &value)
{
    // A missing or non-string field yields a null QByteArray, which exec would send as SQL NULL;
    // the empty text keeps the NOT NULL columns filled instead.
    const QByteArray text = value.toString().toUtf8();
    return text.isNull() ? QByteArray("") : text;
}

} // namespace

// Owns one PGresult and clears it when destroyed; at copies the cell's text out, so the copy
// outlives the result.
struct DatabaseJournal::Result {
    PGresult *result = nullptr;
    ~Result() { PQclear(result); }
    int rows() const { return PQntuples(result); }
    QByteArray at(int row, int column) const { return QByteArray(PQgetvalue(result, row, column)); }
};

// shown_ is built from connection_, which is already set because it is declared first in the
// class; reordering the members would mask a moved-from string.
DatabaseJournal::DatabaseJournal(QString connection, QString bench, StopRequests stop, Notice notice)
    : JournalState(std::move(stop), std::move(notice))
    , connection_(std::move(connection))
    , shown_(MaskedConnection(connection_))
    , bench_(std::move(bench))
{
}

DatabaseJournal::~DatabaseJournal()
{
    if (conn_ != nullptr)
        PQfinish(conn_);
}

// Outcomes waiting in the spool count as unrecorded, even though a later run may still write them.
int DatabaseJournal::unrecordedCount() const
{
    const std::lock_guard<std::mutex> guard(mutex_);
    return unrecorded_ + (spool_ ? spool_->count() : 0);
}

QString DatabaseJournal::missingText()
{
    const std::lock_guard<std::mutex> guard(mutex_);
    // An outcome spooled after the last reservation is written now if the server is back.
    if (spool_ && spool_->count() > 0) {
        // PQreset reconnects with the same parameters; a spool that still cannot drain is then
        // reported below.
        if (!connected() && conn_ != nullptr)
            PQreset(conn_);
        drainSpool();
    }
    QStringList missing;
    if (unrecorded_ > 0)
        missing << UnrecordedText(unrecorded_);
    const int spooled = spool_ ? spool_->count() : 0;
    if (spooled > 0)
        missing << QStringLiteral("%1 outcome%2 kept in %3 until the database is back; the next run writes %4")
                       .arg(spooled)
                       .arg(spooled == 1 ? "" : "s")
                       .arg(Printable(spool_->path()), spooled == 1 ? QStringLiteral("it") : QStringLiteral("them"));
    // The text starts with ": " so it can be appended to a caller's sentence, and is empty when
    // nothing is missing; for example one spooled outcome gives ": 1 outcome kept in <path> until
    // the database is back; the next run writes it".
    return missing.isEmpty() ? QString() : QStringLiteral(": ") + missing.join(QStringLiteral("; "));
}

int DatabaseJournal::openFailureStatus() const
{
    return openStatus_;
}

bool DatabaseJournal::connected() const
{
    return conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK;
}

QString DatabaseJournal::serverReason() const
{
    // Newlines in libpq's multi-line message become "; " further down, so the reason fits on one
    // notice line.
    QString reason = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
    // libpq does not echo passwords; this makes sure of it.
    const char *password = conn_ != nullptr ? PQpass(conn_) : nullptr;
    if (password != nullptr && *password != '\0')
        reason.replace(QString::fromUtf8(password), QStringLiteral("********"));
    reason.replace(QLatin1Char('\n'), QLatin1String("; "));
    return Printable(reason);
}

// A null QByteArray goes as SQL NULL and any other, even an empty one, as text; with into given,
// its earlier result is cleared and replaced, so one Result can serve several calls.
DatabaseJournal::Step DatabaseJournal::exec(const char *sql, const QByteArrayList &parameters, Result *into)
{
    std::vector<const char *> values;
    values.reserve(size_t(parameters.size()));
    for (const QByteArray &parameter : parameters)
        values.push_back(parameter.isNull() ? nullptr : parameter.constData());
    Result own;
    // Without into, the local Result frees the server's answer when exec returns.
    Result &result = into != nullptr ? *into : own;
    PQclear(result.result);
    // Text parameters with types left to the casts in the SQL, and results in text form, which is
    // what Result::at reads.
    result.result = PQexecParams(conn_, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result.result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return Step::Done;
    // A failure on a dropped connection is Lost and says nothing, so the caller can wait or spool
    // instead of reporting a refusal.
    if (!connected())
        return Step::Lost;
    const char *state = PQresultErrorField(result.result, PG_DIAG_SQLSTATE);
    const QString reason = Printable(QString::fromUtf8(PQresultErrorMessage(result.result)).trimmed());
    // A unique_violation means a handed-out value (key, value) or a second reservation or outcome
    // for a unit was refused, so it gets its own message.
    if (state != nullptr && qstrcmp(state, uniqueViolation) == 0)
        fail(QStringLiteral("the database refused a value that it holds already, so nothing is handed out twice (%1)").arg(reason));
    else
        fail(QStringLiteral("the database refused: %1").arg(reason));
    return Step::Failed;
}

// The advisory lock is a transaction lock, released by COMMIT or ROLLBACK, so every bench's writes
// run one after another and a body that reads first sees every event committed before it.
DatabaseJournal::Step DatabaseJournal::transaction(const std::function<Step()> &body)
{
    Step step = exec("BEGIN", {});
    if (step == Step::Done)
        step = exec(DatabaseSchema::Lock, {Number(DatabaseSchema::JournalLockKey)});
    if (step == Step::Done)
        step = body();
    // The COMMIT's own step is returned, so a commit lost on the way counts as Lost, not Done.
    if (step == Step::Done)
        return exec("COMMIT", {});
    if (connected())
        PQclear(PQexec(conn_, "ROLLBACK"));
    // When the connection is gone no ROLLBACK is sent; the server drops the open transaction and
    // its lock with the session.
    return step;
}

// Uses its own lock key, so making the tables never waits behind a journal writer; any bench that
// finds the tables made only checks their version.
DatabaseJournal::Step DatabaseJournal::createSchema()
{
    // Benches started together on an empty database: one creates, the others find it made.
    Step step = exec("BEGIN", {});
    if (step == Step::Done)
        step = exec(DatabaseSchema::Lock, {Number(DatabaseSchema::CreateLockKey)});
    Result exists;
    if (step == Step::Done)
        step = exec(DatabaseSchema::Exists, {}, &exists);
    // "t" is PostgreSQL's text for boolean true.
    if (step == Step::Done && exists.at(0, 0) != "t") {
        // Create holds several statements, which PQexecParams refuses, so it goes through PQexec
        // without parameters.
        PGresult *created = PQexec(conn_, DatabaseSchema::Create);
        if (PQresultStatus(created) != PGRES_COMMAND_OK) {
            step = connected() ? Step::Failed : Step::Lost;
            fail(QStringLiteral("its tables cannot be made: %1")
                     .arg(Printable(QString::fromUtf8(PQresultErrorMessage(created)).trimmed())));
        }
        PQclear(created);
    }
    Result version;
    if (step == Step::Done)
        step = exec(DatabaseSchema::VersionOf, {}, &version);
    // Tables of this version or an older one are taken; only a newer version makes open refuse.
    if (step == Step::Done && version.at(0, 0).toInt() > DatabaseSchema::Version) {
        fail(QStringLiteral("its tables are of version %1, made by a newer vx3915-ctl; this one knows version %2")
                 .arg(QString::fromLatin1(version.at(0, 0)))
                 .arg(DatabaseSchema::Version));
        step = Step::Failed;
    }
    if (step == Step::Done)
        return exec("COMMIT", {});
    if (connected())
        PQclear(PQexec(conn_, "ROLLBACK"));
    return step;
}

// openStatus_ stays ExitCannotOpen for a failed connection or a lost one and becomes ExitRefused
// only when the server answered and refused.
bool DatabaseJournal::open()
{
    const std::lock_guard<std::mutex> guard(mutex_);
    openStatus_ = ExitCannotOpen;
    conn_ = PQconnectdb(connection_.toUtf8().constData());
    if (!connected())
        return fail(QStringLiteral("cannot connect: %1").arg(serverReason()));
    const Step step = createSchema();
    if (step == Step::Lost)
        return fail(QStringLiteral("the connection was lost: %1").arg(serverReason()));
    if (step == Step::Failed) {
        openStatus_ = ExitRefused;
        return false;
    }
    // Where the server is, not how it was named: the same database gets the same spool.
    const QString database = QStringLiteral("%1:%2/%3 %4").arg(QString::fromUtf8(PQhost(conn_)), QString::fromUtf8(PQport(conn_)),
                                                               QString::fromUtf8(PQdb(conn_)), QString::fromUtf8(PQuser(conn_)));
    spool_.emplace(OutcomeSpool::PathFor(database));
    // Outcomes spooled by an earlier run are written before any new reservation.
    drainSpool();
    return true;
}

// Reads only rows past lastId_ into read_, which keeps everything read so far; ids grow in commit
// order under the journal lock, so no earlier event can appear later.
DatabaseJournal::Step DatabaseJournal::readNew()
{
    Result rows;
    const Step step = exec(DatabaseSchema::EventsAfter, {Number(lastId_)}, &rows);
    if (step != Step::Done)
        return step;
    QByteArray lines;
    for (int row = 0; row < rows.rows(); ++row) {
        // Column 1 is the event's line as text and column 0 its id, in EventsAfter's order.
        lines += rows.at(row, 1);
        lines += '\n';
        lastId_ = rows.at(row, 0).toLongLong();
    }
    ReadMoreJournal(read_, lines);
    // Problems stay in read_, so every later update refuses too instead of writing into a journal
    // it cannot read.
    if (!read_.problems.isEmpty()) {
        fail(read_.problems.join(QStringLiteral("; ")) + QStringLiteral("; nothing is written to it"));
        return Step::Failed;
    }
    return Step::Done;
}

// AddUnit ignores a unit already present, so an outcome line only adds its event; for a
// reservation each value whose key is a known sequence becomes a handed_out row, and the table's
// UNIQUE (key, value) makes a second hand-out of a value fail.
DatabaseJournal::Step DatabaseJournal::insertLine(const QByteArray &line, bool once)
{
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    const QByteArray unit = Number(object.value(QLatin1String("unit")).toInteger());
    const QString event = object.value(QLatin1String("event")).toString();
    const QByteArray time = object.value(QLatin1String("time")).toString().toUtf8();
    // An empty or missing time goes as NULL rather than as text that timestamptz cannot parse.
    const QByteArray timeOrNull = time.isEmpty() ? QByteArray() : time;
    Step step = exec(DatabaseSchema::AddUnit, {unit, Text(object.value(QLatin1String("bench"))),
                                               Text(object.value(QLatin1String("port"))),
                                               Text(object.value(QLatin1String("device_id"))), timeOrNull});
    if (event == QLatin1String("reserved")) {
        const QJsonObject values = object.value(QLatin1String("values")).toObject();
        const QJsonValue sequencedValue = object.value(QLatin1String("sequenced"));
        const QJsonArray sequenced = sequencedValue.toArray();
        for (auto it = values.begin(); it != values.end() && step == Step::Done; ++it) {
            const std::optional<SequenceKind> kind = SequenceKindOf(it.key());
            const std::optional<quint64> number = kind ? SequenceNumberOf(*kind, it.value().toString()) : std::nullopt;
            // Keys that are not a sequence, or values that do not parse as one, are not recorded
            // as handed out.
            if (!number)
                continue;
            // With no "sequenced" field every value counts as sequenced; with "sequenced":
            // ["serial"] only the "serial" value does.
            const bool bySequence = sequencedValue.isUndefined() || sequenced.contains(QJsonValue(it.key()));
            step = exec(DatabaseSchema::AddValue,
                        {it.key().toUtf8(), Number(qint64(*number)), unit, bySequence ? "true" : "false"});
        }
    }
    if (step == Step::Done)
        step = exec(once ? DatabaseSchema::AddEventOnce : DatabaseSchema::AddEvent,
                    {unit, event.toUtf8(), timeOrNull, line.trimmed()});
    return step;
}

// Each batch the spool offers is written in one transaction with once set, so a batch committed
// earlier whose answer was lost adds no second event; the callback's true tells the spool the
// batch is in.
bool DatabaseJournal::drainSpool()
{
    if (!spool_ || !connected())
        return false;
    QString error;
    int written = 0;
    const bool drained = spool_->drain(
        [&](const QList<QByteArray> &lines) {
            const Step step = transaction([&] {
                for (const QByteArray &line : lines) {
                    const Step inserted = insertLine(line, true);
                    if (inserted != Step::Done)
                        return inserted;
                }
                return Step::Done;
            });
            // written is set from the batch this callback call tried, and 0 when its transaction
            // did not finish.
            written = step == Step::Done ? int(lines.size()) : 0;
            return step == Step::Done;
        },
        error);
    if (!error.isEmpty())
        tell(JournalNotice::Kind::Note, QStringLiteral("journal %1: %2").arg(Printable(shown_), error));
    if (written > 0)
        tell(JournalNotice::Kind::Note, QStringLiteral("journal %1: %2 outcome%3 kept in %4 while the database was away %5 written to it.")
                                            .arg(Printable(shown_))
                                            .arg(written)
                                            .arg(written == 1 ? "" : "s", Printable(spool_->path()), written == 1 ? "is" : "are"));
    return drained;
}

// Sleeps in 50 ms steps, 20 of them for the 1000 ms, so a stop request ends the wait within about
// 50 ms; false means a stop came.
bool DatabaseJournal::waitASecond(int stopsBefore)
{
    for (int waited = 0; waited < serverRetryMs; waited += stopPollMs) {
        if (stopCount() > stopsBefore)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(stopPollMs));
    }
    return stopCount() <= stopsBefore;
}

// Loops until the transaction is Done or Failed, or a stop comes: while the server is away it says
// so once, waits a second with the mutex released so the other methods can run, then reconnects
// with PQreset and tries again.
bool DatabaseJournal::update(const std::function<QByteArray(const JournalContents &)> &decide)
{
    std::unique_lock<std::mutex> lock(mutex_);
    interrupted_ = false;
    for (;;) {
        if (connected()) {
            // The spool is drained first so that spooled outcomes are among the events decide
            // sees; the drain can lose the connection, hence the second check.
            drainSpool();
            const Step step = !connected() ? Step::Lost : transaction([&] {
                const Step read = readNew();
                if (read != Step::Done)
                    return read;
                const QByteArray line = decide(read_);
                // An empty line from decide means nothing to write, and the transaction still
                // commits.
                return line.isEmpty() ? Step::Done : insertLine(line, false);
            });
            if (step == Step::Done) {
                if (waitTold_)
                    tell(JournalNotice::Kind::DatabaseBack,
                         QStringLiteral("journal %1: the database is back; the line goes on.").arg(Printable(shown_)));
                waitTold_ = false;
                return true;
            }
            // A refusal is not retried: waiting would not change the server's answer.
            if (step == Step::Failed)
                return false;
        }
        if (!waitTold_)
            tell(JournalNotice::Kind::DatabaseWaiting,
                 QStringLiteral("journal %1: waiting for the database (%2); trying again every second, nothing is "
                                "sent to a unit meanwhile.")
                     .arg(Printable(shown_), serverReason()));
        waitTold_ = true;
        lock.unlock();
        // Passing 0 counts every stop request received so far, not only those after this call
        // began.
        const bool waited = waitASecond(0);
        lock.lock();
        if (!waited)
            return waitEnded(QStringLiteral("the database"));
        PQreset(conn_);
    }
}

// A refused insert is counted unrecorded and not spooled, since retrying it would be refused
// again; only an unreachable server sends the line to the spool.
bool DatabaseJournal::append(const QByteArray &line)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    if (connected()) {
        drainSpool();
        const Step step = !connected() ? Step::Lost : transaction([&] { return insertLine(line, false); });
        if (step == Step::Done)
            return true;
        if (step == Step::Failed) {
            ++unrecorded_;
            return false;
        }
    }
    const QString reason = serverReason();
    QString error;
    // spool_ is empty unless open succeeded, so then the outcome is counted unrecorded.
    if (!spool_ || !spool_->add(line, error)) {
        ++unrecorded_;
        return fail(QStringLiteral("the database cannot be reached (%1) and the outcome cannot be kept: %2").arg(reason, error));
    }
    const qint64 unit = QJsonDocument::fromJson(line).object().value(QLatin1String("unit")).toInteger();
    tell(JournalNotice::Kind::Note, QStringLiteral("journal %1: the database cannot be reached (%2): unit %3's outcome is kept in %4 and "
                                                   "written to the database when it is back.")
                                        .arg(Printable(shown_), reason)
                                        .arg(unit)
                                        .arg(Printable(spool_->path())));
    return true;
}

// Reads every event from id 0 upward, rebuilding the contents from scratch, and hashes the lines
// each with a trailing line break.
bool DatabaseJournal::readWhole(JournalContents &into, QByteArray &digest)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    Result rows;
    const Step step = exec(DatabaseSchema::EventsAfter, {Number(0)}, &rows);
    // Lost is reported here; Failed was already reported by exec.
    if (step == Step::Lost)
        return fail(QStringLiteral("the connection was lost: %1").arg(serverReason()));
    if (step != Step::Done)
        return false;
    QByteArray lines;
    for (int row = 0; row < rows.rows(); ++row)
        lines += rows.at(row, 1) + '\n';
    into = JournalContents();
    ReadMoreJournal(into, lines);
    digest = QCryptographicHash::hash(lines, QCryptographicHash::Sha256).toHex();
    return true;
}

int DatabaseJournal::readFailureStatus() const
{
    return ExitCannotOpen;
}

// Compares each reserved-without-outcome entry's bench field with bench_.
QList<JournalEntry> DatabaseJournal::unfinishedUnits(const JournalContents &contents) const
{
    QList<JournalEntry> own;
    for (const JournalEntry &entry : ReservedWithoutOutcome(contents)) {
        if (entry.object.value(QLatin1String("bench")).toString() == bench_)
            own << entry;
    }
    return own;
}

// One transaction under the journal lock: a digest already in imports gives AlreadyImported and
// writes nothing, a database holding any unit refuses, and otherwise every line is inserted and
// the import recorded, so a failure part way leaves nothing behind.
JournalStore::ImportResult DatabaseJournal::import(const QList<QByteArray> &lines, const QByteArray &digest,
                                                      const QString &file, qint64 units)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    ImportResult result = ImportResult::Imported;
    const Step step = transaction([&] {
        Result done;
        Step found = exec(DatabaseSchema::ImportOf, {digest}, &done);
        if (found != Step::Done)
            return found;
        if (done.rows() > 0) {
            result = ImportResult::AlreadyImported;
            return Step::Done;
        }
        Result count;
        found = exec(DatabaseSchema::UnitCount, {}, &count);
        if (found != Step::Done)
            return found;
        if (count.at(0, 0).toLongLong() > 0) {
            result = ImportResult::Refused;
            fail(QStringLiteral("the database holds %1 unit%2 already: a file journal is moved only into an empty one")
                     .arg(QString::fromLatin1(count.at(0, 0)), count.at(0, 0) == "1" ? "" : "s"));
            return Step::Failed;
        }
        for (const QByteArray &line : lines) {
            const Step inserted = insertLine(line, false);
            if (inserted != Step::Done)
                return inserted;
        }
        return exec(DatabaseSchema::AddImport, {digest, file.toUtf8(), Number(units)});
    });
    if (step == Step::Lost)
        fail(QStringLiteral("the connection was lost: %1; nothing was imported").arg(serverReason()));
    // Refused is returned as it stands; AlreadyImported or Imported only count once COMMIT went
    // through.
    if (step != Step::Done && result != ImportResult::Refused)
        return ImportResult::Failed;
    return result;
}
