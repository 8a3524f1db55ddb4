/*
 * Drives FileJournal against files in a temporary directory. Each test writes a journal file and
 * opens it. Then it changes the file behind the journal (renamed over, removed, swapped for a link
 * or a foreign file), caps the file size, or holds the file's flock from a second open file
 * description. It checks what update, append and readWhole return, what errorText and the notice
 * callback say, and that the bytes on disk are only the expected ones. The last test gives
 * LockHolderOf text laid out as /proc/locks and the device and inode to look for.
 */
#include "JournalFiles.h"

#include "journal/FileJournal.h"
#include "journal/LockHolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

// provision's journal file against what happens to files: replaced while in use, a link, another
// kind of file, a disk that takes no more, and another process holding its lock.
class CtlJournalTest : public QObject
{
    Q_OBJECT
private slots:
    void replacedWhileInUse_data();
    void replacedWhileInUse();
    void neverOpensAnotherFile_data();
    void neverOpensAnotherFile();
    void lineThatCannotBeWritten();
    void lockWaitEndsAtAStopRequest();
    void outcomeWaitsOutAStopRequestMadeBefore();
    void readWholeIsTheTextReadWhole();
    void lockHolderFromProcLocks_data();
    void lockHolderFromProcLocks();

private:
    // Each test and row names its own file inside this directory, so no row sees another's
    // journal; QTemporaryDir removes the directory when the test object goes.
    QTemporaryDir files_;
};

namespace {

// Two reservations, for units 1 and 2, so a journal holding both has 2 as its highest unit.
const QByteArray Unit1 =
    R"({"event": "reserved", "unit": 1, "port": "COM1", "device_id": "3915", "values": {"converter_ip": "10.0.0.17"}, "sequenced": ["converter_ip"], "time": "t"})" "\n";
const QByteArray Unit2 =
    R"({"event": "reserved", "unit": 2, "port": "COM2", "device_id": "3916", "values": {"converter_ip": "10.0.0.18"}, "sequenced": ["converter_ip"], "time": "t"})" "\n";
// A line of another kind of file, which the journal must refuse as its first line and never write
// to.
const QByteArray Passwd = "root:x:0:0:root:/root:/bin/bash\n";

// What the journal told the operator.
struct Notices {
    // Both the collector and all() take this lock, so a notice given from another thread is never
    // read half added.
    std::mutex mutex;
    QStringList texts;
    FileJournal::Notice collector()
    {
        // The callback captures this, so the Notices must outlive the FileJournal it is handed to.
        return [this](const JournalNotice &notice) {
            const std::lock_guard<std::mutex> guard(mutex);
            texts << notice.text;
        };
    }
    QStringList all()
    {
        const std::lock_guard<std::mutex> guard(mutex);
        // Returns a copy taken under the lock, so the caller can look at it while more notices
        // arrive.
        return texts;
    }
};

} // namespace

void CtlJournalTest::replacedWhileInUse_data()
{
    QTest::addColumn<QString>("replacement"); // how the path comes to name another file
    QTest::addColumn<QString>("problem");     // empty: the journal goes on in the new file

    // journal: a new file with one more line is renamed over the path; nothing: the path is
    // removed; passwd: a foreign file is renamed over it; link: a symbolic link to a file that
    // does not exist is renamed over it.
    QTest::newRow("saved over by an editor") << "journal" << "";
    QTest::newRow("removed") << "nothing" << "was removed or renamed while the run went on";
    QTest::newRow("another kind of file") << "passwd" << "line 1 is not a journal line";
    QTest::newRow("a link") << "link" << "is a symbolic link";
}

// sed -i and an editor's save write a new file and rename it over the journal: this process
// must go on in the file the path names, not in the unlinked one.
void CtlJournalTest::replacedWhileInUse()
{
    QFETCH(QString, replacement);
    QFETCH(QString, problem);
    // The replacement is written beside the journal and renamed over it, as a save does, so the
    // descriptor the journal opened still names the old, now unlinked, file.
    const QString path = files_.filePath("replaced-" + replacement + ".jsonl");
    const QString other = path + ".new";
    QVERIFY(WriteFile(path, Unit1));
    Notices notices;
    FileJournal journal(path, {}, notices.collector());
    QVERIFY2(journal.open(), qPrintable(journal.errorText()));

    if (replacement == "journal")
        QVERIFY(WriteFile(other, Unit1 + Unit2));
    else if (replacement == "passwd")
        QVERIFY(WriteFile(other, Passwd));
    else if (replacement == "link")
        QVERIFY(QFile::link(files_.filePath("elsewhere"), other));
    if (replacement == "nothing")
        QVERIFY(QFile::remove(path));
    else
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);

    qint64 highest = -1;
    // The decision callback records the highest unit it was shown; -1 stays only if update stops
    // before reading, which the failing rows check.
    const bool updated = journal.update([&highest](const JournalContents &contents) {
        highest = contents.highestUnit;
        return QByteArray("{\"event\": \"reserved\", \"unit\": 3}\n");
    });
    if (!problem.isEmpty()) {
        QVERIFY(!updated);
        QVERIFY2(journal.errorText().contains(problem), qPrintable(journal.errorText()));
        QCOMPARE(highest, qint64(-1));
        // The link pointed to a missing file: following it and writing would have made that file.
        QVERIFY(!QFile::exists(files_.filePath("elsewhere")));
        if (replacement == "passwd")
            QCOMPARE(ReadFile(path), Passwd);
        return;
    }
    QVERIFY2(updated, qPrintable(journal.errorText()));
    // 2, not 1: update read the new file with units 1 and 2, not the unlinked one holding unit 1
    // alone.
    QCOMPARE(highest, qint64(2));
    QVERIFY(journal.append("{\"event\": \"done\", \"unit\": 3}\n"));
    // The file holds the replacement's two lines, then the reserved line update returned, then the
    // done line from append, in that order.
    QCOMPARE(ReadFile(path), Unit1 + Unit2 + "{\"event\": \"reserved\", \"unit\": 3}\n{\"event\": \"done\", \"unit\": 3}\n");
    // Said once, when it was seen.
    QCOMPARE(notices.all().size(), 1);
    QVERIFY2(notices.all().first().contains("was replaced by another file"), qPrintable(notices.all().first()));
}

void CtlJournalTest::neverOpensAnotherFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");

    QTest::newRow("a link to another file") << "link" << "is a symbolic link";
    QTest::newRow("a dangling link") << "dangling" << "is a symbolic link";
    QTest::newRow("a password file") << "passwd" << "line 1 is not a journal line";
    // A directory passes as neither link nor foreign text, and is refused when it is opened.
    QTest::newRow("a folder") << "folder" << "cannot be opened";
}

void CtlJournalTest::neverOpensAnotherFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    const QString path = files_.filePath("other-" + kind);
    const QString target = files_.filePath("target-" + kind);
    if (kind == "link") {
        QVERIFY(WriteFile(target, Passwd));
        QVERIFY(QFile::link(target, path));
    } else if (kind == "dangling") {
        QVERIFY(QFile::link(target, path));
    } else if (kind == "passwd") {
        QVERIFY(WriteFile(path, Passwd));
    } else {
        QVERIFY(QDir(files_.path()).mkdir("other-" + kind));
    }
    // No stop requests and no notice callback: only the result of open and its error text are
    // checked.
    FileJournal journal(path);
    QVERIFY(!journal.open());
    QVERIFY2(journal.errorText().contains(problem), qPrintable(journal.errorText()));
    // After a failed open, append refuses too and writes nothing.
    QVERIFY(!journal.append("{\"event\": \"done\", \"unit\": 1}\n"));
    if (kind == "link")
        QCOMPARE(ReadFile(target), Passwd);
    // A dangling link must not bring its target into being.
    if (kind == "dangling")
        QVERIFY(!QFileInfo::exists(target));
    if (kind == "passwd")
        QCOMPARE(ReadFile(path), Passwd);
}

// A disk that takes no more, as a file size limit shows it to any user: the write stops
// part-way and the journal says so; the next line still begins on a line of its own.
void CtlJournalTest::lineThatCannotBeWritten()
{
    const QString path = files_.filePath("full.jsonl");
    QVERIFY(WriteFile(path, Unit1));
    FileJournal journal(path);
    QVERIFY(journal.open());
    const QByteArray done = R"({"event": "done", "unit": 1, "port": "COM1", "device_id": "3915", "after": {}})" "\n";

    struct rlimit before {};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &before) == 0);
    // Past RLIMIT_FSIZE the kernel sends SIGXFSZ, which would end the process; with it ignored,
    // the write that crosses the limit stops short or fails with EFBIG, File too large.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = before;
    // The limit leaves room for exactly 20 bytes of the done line after Unit1, so the write stops
    // 20 bytes in.
    limited.rlim_cur = rlim_t(Unit1.size() + 20);
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &limited) == 0);
    const bool appended = journal.append(done);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);

    QVERIFY(!appended);
    QVERIFY2(journal.errorText().contains("cannot be written: File too large"), qPrintable(journal.errorText()));
    // The done line that did not get written whole counts as one outcome not recorded.
    QCOMPARE(journal.unrecordedCount(), 1);
    // The 20 bytes that did get written stay in the file, a line cut off.
    QCOMPARE(ReadFile(path), Unit1 + done.left(20));
    QVERIFY(journal.append(done));
    // The next append first ends the torn line with a line break, so the retried line starts on a
    // line of its own; the count stays 1, as the first attempt is still not recorded whole.
    QCOMPARE(ReadFile(path), Unit1 + done.left(20) + "\n" + done);
    QCOMPARE(journal.unrecordedCount(), 1);
}

// Waiting for another process's lock: told after about a second, who holds it, and ended by a
// stop request (a signal, in the program) with nothing written.
void CtlJournalTest::lockWaitEndsAtAStopRequest()
{
    const QString path = files_.filePath("locked.jsonl");
    QVERIFY(WriteFile(path, Unit1));
    Notices notices;
    QElapsedTimer clock;
    clock.start();
    // A signal after 1.5 s.
    const StopRequests stop{[&clock] { return clock.elapsed() >= 1500 ? 1 : 0; }, [] { return QStringLiteral("Stopped."); }};
    FileJournal journal(path, stop, notices.collector());
    QVERIFY(journal.open());
    // HeldLock opens the file again, so its flock conflicts with the journal's own descriptor just
    // as another process's would, though it is held in this process.
    HeldLock other(path);
    QVERIFY(other.locked());

    bool decided = false;
    const bool updated = journal.update([&decided](const JournalContents &) {
        decided = true;
        return QByteArray("x\n");
    });
    QVERIFY(!updated);
    // The decision callback never ran: the wait ended before the contents were read.
    QVERIFY(!decided);
    QVERIFY(journal.interrupted());
    QVERIFY2(journal.errorText().contains("the wait for its lock was ended: Stopped."), qPrintable(journal.errorText()));
    // The wait lasted until the stop request and did not give up earlier.
    QVERIFY(clock.elapsed() >= 1500);
    // One notice only: the one given after about a second of waiting.
    QCOMPARE(notices.all().size(), 1);
    // The kernel keeps 15 characters of a command's name.
    const QString waiting = QStringLiteral("waiting for another process (pid %1, %2), which holds the journal's lock")
                                .arg(::getpid())
                                .arg(QCoreApplication::applicationName().left(15));
    QVERIFY2(notices.all().first().contains(waiting), qPrintable(notices.all().first()));
    QCOMPARE(ReadFile(path), Unit1);
}

// The first signal lets a unit finish, and its outcome is still recorded once the lock is free.
void CtlJournalTest::outcomeWaitsOutAStopRequestMadeBefore()
{
    const QString path = files_.filePath("finishing.jsonl");
    QVERIFY(WriteFile(path, Unit1));
    // A stop is requested from the start, yet append must still wait for the lock and record the
    // outcome.
    const StopRequests stop{[] { return 1; }, [] { return QStringLiteral("Stopped."); }};
    FileJournal journal(path, stop);
    QVERIFY(journal.open());
    HeldLock other(path);
    QVERIFY(other.locked());
    // The other lock is let go after 300 ms from another thread, while append is waiting in this
    // one.
    std::thread releaser([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.release();
    });
    const bool appended = journal.append("{\"event\": \"failed\", \"unit\": 1}\n");
    releaser.join();
    QVERIFY2(appended, qPrintable(journal.errorText()));
    // The failed line follows Unit1 whole, once the lock was free.
    QCOMPARE(ReadFile(path), Unit1 + "{\"event\": \"failed\", \"unit\": 1}\n");
}

// journal export and import read a journal in pieces: the same events, line numbers and digest
// as the text read at once, and the file only read.
void CtlJournalTest::readWholeIsTheTextReadWhole()
{
    const QString path = files_.filePath("long.jsonl");
    const QByteArray text = LongJournal();
    QVERIFY(WriteFile(path, text));
    // Opened for reading only, so the append at the end must fail and leave the file as written.
    FileJournal journal(path, {}, {}, JournalAccess::Read);
    QVERIFY2(journal.open(), qPrintable(journal.errorText()));
    JournalContents contents;
    QByteArray digest;
    // readWhole fills contents and sets digest to the hex SHA-256 of every byte it read.
    QVERIFY2(journal.readWhole(contents, digest), qPrintable(journal.errorText()));

    // ReadJournal on the text held at once is the reference the piecewise read must match field by
    // field.
    const JournalContents whole = ReadJournal(text);
    QCOMPARE(digest, QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
    QVERIFY(!contents.compact);
    QCOMPARE(contents.lineCount, whole.lineCount);
    QCOMPARE(contents.unreadableLines, whole.unreadableLines);
    // The two unreadable lines are the done line cut off after unit 4000 and the last line, which
    // ends without its line break; the blank lines are skipped, not counted.
    QCOMPARE(contents.unreadableLines.size(), 2);
    QVERIFY(contents.endsMidLine);
    QCOMPARE(contents.entries.size(), whole.entries.size());
    // Entries are compared one by one; the message names the index of the first that differs.
    for (qsizetype i = 0; i < whole.entries.size(); ++i)
        QVERIFY2(contents.entries[i].object == whole.entries[i].object, qPrintable(QString::number(i)));

    QVERIFY(!journal.append("{\"event\": \"done\", \"unit\": 1}\n"));
    // Reading left the file byte for byte as it was.
    QCOMPARE(ReadFile(path), text);
}

void CtlJournalTest::lockHolderFromProcLocks_data()
{
    QTest::addColumn<QByteArray>("locks");
    QTest::addColumn<qint64>("holder"); // 0: none named

    // Each line reads: number, lock kind, mode, access, pid, major:minor:inode, start, end; the
    // holder is the pid of the line whose device and inode match, here the second, as the first
    // names another inode.
    QTest::newRow("held") << QByteArray("1: POSIX  ADVISORY  WRITE 900 fe:00:1 0 EOF\n"
                                        "2: FLOCK  ADVISORY  WRITE 20112 fe:00:10954874 0 EOF\n")
                          << qint64(20112);
    // A line marked -> is a process waiting for the lock, not holding it, so the pid named is the
    // one on the line before.
    QTest::newRow("a waiter is no holder") << QByteArray("2: FLOCK  ADVISORY  WRITE 777 fe:00:10954874 0 EOF\n"
                                                         "2: -> FLOCK  ADVISORY  WRITE 555 fe:00:10954874 0 EOF\n")
                                           << qint64(777);
    // The inode matches but the device does not, so there is no holder.
    QTest::newRow("same inode on another device") << QByteArray("1: FLOCK  ADVISORY  WRITE 20112 08:01:10954874 0 EOF\n")
                                                  << qint64(0);
    // An open file description lock shows pid -1, which names no process.
    QTest::newRow("a lock of no process") << QByteArray("1: OFDLCK ADVISORY  WRITE -1 fe:00:10954874 0 EOF\n") << qint64(0);
    QTest::newRow("nothing locked") << QByteArray() << qint64(0);
    // The device and inode field is cut short, so the line matches nothing.
    QTest::newRow("a line cut short") << QByteArray("1: FLOCK  ADVISORY  WRITE 20112 fe:00\n") << qint64(0);
}

void CtlJournalTest::lockHolderFromProcLocks()
{
    QFETCH(QByteArray, locks);
    QFETCH(qint64, holder);
    // The file looked for: device fe:00 in hex, as /proc/locks writes major and minor, and inode
    // 10954874.
    const std::optional<qint64> found = LockHolderOf(locks, {0xfe, 0x00, 10954874});
    // No holder found reads as 0 through value_or, as the data's 0 means.
    QCOMPARE(found.value_or(0), holder);
}

QTEST_GUILESS_MAIN(CtlJournalTest)
#include "tst_filejournal.moc"
