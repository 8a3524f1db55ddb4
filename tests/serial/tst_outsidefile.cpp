/*
 * Checks ReadOutsideFile, which reads a file named from outside the program under an
 * OutsideFileRules value. Those rules set a size bound, whether links are followed, whether "-"
 * means standard input, and a stop callback. Each row of the first test builds one kind of path in
 * a temporary folder and compares the resulting state, the bytes, and whether a system error text
 * is set. The second test swaps a pipe in for descriptor 0, reads "-", and restores the saved
 * descriptor.
 */
#include "serial/OutsideFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Lets OutsideFile::State serve as a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(OutsideFile::State)

namespace {

// The bound is inclusive: a file of 16 bytes reads whole, and one of 17 is TooLarge.
constexpr qsizetype AtMost = 16;

// The rules each kind of caller reads with.
OutsideFileRules RulesOf(const QString &caller)
{
    if (caller == QLatin1String("window"))
        return {.atMost = AtMost, .followLinks = true};
    if (caller == QLatin1String("ctl"))
        return {.atMost = AtMost, .followLinks = true, .dashIsStandardInput = true};
    return {.atMost = AtMost}; // a lock file, sysfs, /proc
}

bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opens and every byte is written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// One reader for every file from outside the program, with the rules of whoever named it.
class OutsideFileTest : public QObject
{
    Q_OBJECT
private slots:
    void eachCallerReadsWithItsRules_data();
    void eachCallerReadsWithItsRules();
    void standardInputEndsOrStops_data();
    void standardInputEndsOrStops();
};

void OutsideFileTest::eachCallerReadsWithItsRules_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caller");
    QTest::addColumn<OutsideFile::State>("state");
    QTest::addColumn<QByteArray>("bytes");
    using State = OutsideFile::State;
    const QByteArray full(AtMost, 'x');
    QTest::newRow("a file at the bound") << "full" << "lock" << State::Read << full;
    QTest::newRow("a file past the bound") << "over" << "lock" << State::TooLarge << QByteArray();
    QTest::newRow("a file past the bound, ctl") << "over" << "ctl" << State::TooLarge << QByteArray();
    // The same link to a 16-byte file is NotRegular for a caller that does not follow links, but
    // reads whole for window and ctl.
    QTest::newRow("link to a file, named by others") << "link" << "lock" << State::NotRegular << QByteArray();
    QTest::newRow("link to a file, window") << "link" << "window" << State::Read << full;
    QTest::newRow("link to a file, ctl") << "link" << "ctl" << State::Read << full;
    // A FIFO with no writer must come back NotRegular for every caller, even those that follow
    // links, rather than block the read.
    QTest::newRow("FIFO without writer, named by others") << "fifo" << "lock" << State::NotRegular << QByteArray();
    QTest::newRow("FIFO without writer, window") << "fifo" << "window" << State::NotRegular << QByteArray();
    QTest::newRow("FIFO without writer, ctl") << "fifo" << "ctl" << State::NotRegular << QByteArray();
    QTest::newRow("link to /dev/zero, named by others") << "zerolink" << "lock" << State::NotRegular << QByteArray();
    QTest::newRow("/dev/zero, window") << "/dev/zero" << "window" << State::NotRegular << QByteArray();
    QTest::newRow("/dev/zero, ctl") << "/dev/zero" << "ctl" << State::NotRegular << QByteArray();
    QTest::newRow("a folder, window") << "folder" << "window" << State::NotRegular << QByteArray();
    QTest::newRow("a folder, ctl") << "folder" << "ctl" << State::NotRegular << QByteArray();
    QTest::newRow("nothing there") << "missing" << "window" << State::Missing << QByteArray();
    QTest::newRow("nothing there, ctl") << "missing" << "ctl" << State::Missing << QByteArray();
}

void OutsideFileTest::eachCallerReadsWithItsRules()
{
    QFETCH(QString, kind);
    QFETCH(QString, caller);
    QFETCH(OutsideFile::State, state);
    QFETCH(QByteArray, bytes);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("target"));
    // The target always holds exactly AtMost bytes, so a row reading it through a link expects
    // those 16 'x' bytes.
    QVERIFY(WriteAll(target, QByteArray(AtMost, 'x')));
    QString path = folder.filePath(QStringLiteral("named"));
    // "full" reads the target itself, and "over" writes 17 bytes under the second name. "missing"
    // leaves that name absent, and any other kind is used as an absolute path as given, such as
    // "/dev/zero".
    if (kind == QLatin1String("full"))
        path = target;
    else if (kind == QLatin1String("over"))
        QVERIFY(WriteAll(path, QByteArray(AtMost + 1, 'x')));
    else if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(target, path));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("zerolink"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else if (kind == QLatin1String("folder"))
        path = folder.path();
    else if (kind != QLatin1String("missing"))
        path = kind;

    const OutsideFile file = ReadOutsideFile(path, RulesOf(caller));
    QCOMPARE(file.state, state);
    QCOMPARE(file.bytes, bytes);
    // A system error text comes with Missing and Unreadable only; no other state may carry one.
    const bool systemSays = state == OutsideFile::State::Missing || state == OutsideFile::State::Unreadable;
    QCOMPARE(!file.systemError.isEmpty(), systemSays);
}

// Standard input is a stream: read to its end, or until a stop request ends the wait for a
// writer that never closes it.
void OutsideFileTest::standardInputEndsOrStops_data()
{
    QTest::addColumn<bool>("writerCloses");
    QTest::addColumn<OutsideFile::State>("state");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("read to its end") << true << OutsideFile::State::Read << QByteArray("{\"gateway\": 1}");
    QTest::newRow("stopped while it waits") << false << OutsideFile::State::Stopped << QByteArray();
}

void OutsideFileTest::standardInputEndsOrStops()
{
    QFETCH(bool, writerCloses);
    QFETCH(OutsideFile::State, state);
    QFETCH(QByteArray, bytes);
    int pipeEnds[2];
    QCOMPARE(::pipe(pipeEnds), 0);
    // The real standard input is saved so it can be put back after the read.
    const int savedInput = ::dup(STDIN_FILENO);
    QVERIFY(savedInput >= 0);
    // The pipe's read end becomes descriptor 0, and its first descriptor is closed so only
    // descriptor 0 holds it.
    QVERIFY(::dup2(pipeEnds[0], STDIN_FILENO) == STDIN_FILENO);
    ::close(pipeEnds[0]);
    const QByteArray written("{\"gateway\": 1}");
    // The 14 bytes go into the pipe before the read starts.
    QCOMPARE(::write(pipeEnds[1], written.constData(), size_t(written.size())), ssize_t(written.size()));
    // Closing the write end gives the reader end-of-file after the 14 bytes; left open, the read
    // waits for more.
    if (writerCloses)
        ::close(pipeEnds[1]);

    QElapsedTimer waited;
    waited.start();
    OutsideFileRules rules = RulesOf(QStringLiteral("ctl"));
    // The stop callback turns true 300 ms after the read starts, ending a wait for a writer that
    // never closes.
    rules.stopRequested = [&waited] { return waited.elapsed() >= 300; };
    const OutsideFile file = ReadOutsideFile(QStringLiteral("-"), rules);
    ::dup2(savedInput, STDIN_FILENO);
    ::close(savedInput);
    // The write end closes only after the read has returned, so the stopped read never saw
    // end-of-file.
    if (!writerCloses)
        ::close(pipeEnds[1]);
    QCOMPARE(file.state, state);
    QCOMPARE(file.bytes, bytes);
}

QTEST_APPLESS_MAIN(OutsideFileTest)
#include "tst_outsidefile.moc"
