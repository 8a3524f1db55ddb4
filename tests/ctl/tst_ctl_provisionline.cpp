#include "ScriptedBench.h"
#include "ctl/core/CommandLine.h"
#include "ctl/core/ExitStatus.h"
#include "ctl/provision/Journal.h"
#include "ctl/provision/ProvisionLine.h"
#include "ctl/shell/Progress.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <unistd.h>

// provision's line on a scripted bench, in-process, with a unit pulled or swapped at the exact
// frame: which unit is on the line is told by a whole report, a confirming CONNECT, and the
// same unit asked again before its first frame, before RESET and at the read-back.
class CtlProvisionLineTest : public QObject
{
    Q_OBJECT
private slots:
    void unitTakenOffOrSwapped_data();
    void unitTakenOffOrSwapped();
    void outsideTextIsEscaped();
    void reasonAndStateAreSentences();

private:
    QTemporaryDir files_;
};

namespace {

const HostSettings At9600None{3, 0};

QList<QJsonObject> JournalObjects(const QString &path)
{
    QList<QJsonObject> objects;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &text : file.readAll().split('\n')) {
            if (!text.isEmpty())
                objects << QJsonDocument::fromJson(text).object();
        }
    }
    return objects;
}

// The line on `link` until `count` units are done, the journal is `enough`, or the time is up:
// the journal's objects.
QList<QJsonObject> RunLine(ScriptedLink &link, const QString &journalPath, int count, bool &finished,
                           const std::function<bool(const QList<QJsonObject> &)> &enough = {})
{
    CtlOptions options;
    options.command = Command::Provision;
    options.journal = journalPath;
    options.sequences = {QStringLiteral("converter_ip=10.0.0.17")};
    options.count = count;
    const ProvisionSetup setup = SetUpProvision(options, QDateTime::currentDateTime());
    Journal journal(journalPath);
    QList<QJsonObject> objects;
    if (!setup.problems.isEmpty() || !journal.open())
        return objects;
    ProvisionRun run(setup, journal, At9600None, 3000, count);
    Progress progress(false, QStringLiteral("COM1: "));
    const StopRequests none{[] { return 0; }, [] { return QStringLiteral("Stopped by the test."); }};
    std::atomic<bool> ended{false};
    std::thread line([&] {
        RunProvisionLine(link, QStringLiteral("COM1"), run, progress, none);
        ended = true;
    });
    const QDeadlineTimer deadline(60000);
    bool sufficed = false;
    while (!ended && !sufficed && !deadline.hasExpired()) {
        QThread::msleep(20);
        sufficed = enough && enough(JournalObjects(journalPath));
    }
    finished = ended || sufficed;
    run.stop(ExitUsage);
    line.join();
    return JournalObjects(journalPath);
}

// Standard error of this process into a file while it lives.
class CapturedStandardError
{
public:
    explicit CapturedStandardError(const QString &path)
        : path_(path)
    {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~CapturedStandardError() { restore(); }
    QByteArray text()
    {
        restore();
        QFile file(path_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    QString path_;
    int saved_ = -1;
};

QStringList Events(const QList<QJsonObject> &journal)
{
    QStringList events;
    for (const QJsonObject &entry : journal)
        events << QStringLiteral("%1 %2").arg(entry.value("event").toString()).arg(entry.value("unit").toInteger());
    return events;
}

// The first report bytes up to a MAC cut short: "MAC: 12-11-02-23-2".
constexpr int CutInTheMac = 78;

} // namespace

void CtlProvisionLineTest::unitTakenOffOrSwapped_data()
{
    // The moment: the nth frame of a command, counted from the line's start, as the line sends
    // them: CONNECT 1 finds the unit, IPCONFIG 1 reads it, CONNECT 2 confirms it, IPCONFIG 2 asks
    // again before its first frame, the twelve frames, IPCONFIG 3 before RESET, RESET, CONNECT 3
    // and on for the restart, IPCONFIG 4 reads back. Then the unit is taken off for absentMs
    // (0: swapped at once), or its report stops at the cut MAC, and unit 3916 comes.
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("nth");
    QTest::addColumn<bool>("cutReport");
    QTest::addColumn<int>("absentMs");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("failedReason"); // the start of the failed unit's reason
    QTest::addColumn<bool>("failedReset");

    const QStringList onlyTheNewUnit{"reserved 1", "done 1"};
    const QStringList failedThenNewUnit{"reserved 1", "failed 1", "reserved 2", "done 2"};
    QTest::newRow("pulled during the confirming CONNECT") << QByteArray("CONNECT") << 2 << false << 300 << onlyTheNewUnit
                                                          << QString() << false;
    QTest::newRow("pulled during the report") << QByteArray("IPCONFIG") << 1 << true << 300 << onlyTheNewUnit << QString()
                                              << false;
    QTest::newRow("pulled between the report and the first frame")
        << QByteArray("IPCONFIG") << 2 << false << 300 << onlyTheNewUnit << QString() << false;
    QTest::newRow("swapped between the read and the frames")
        << QByteArray("IPCONFIG") << 2 << false << 0 << onlyTheNewUnit << QString() << false;
    QTest::newRow("pulled during the frames") << QByteArray("SETMAC") << 1 << false << 2500 << failedThenNewUnit
                                              << "the unit did not answer before RESET" << false;
    QTest::newRow("swapped during the frames") << QByteArray("SETMAC") << 1 << false << 0 << failedThenNewUnit
                                               << "the unit was swapped. Sent" << false;
    QTest::newRow("swapped during the restart wait") << QByteArray("CONNECT") << 3 << false << 300 << failedThenNewUnit
                                                     << "the unit was swapped. All settings and RESET" << true;
    QTest::newRow("pulled during the read-back") << QByteArray("IPCONFIG") << 4 << true << 300 << failedThenNewUnit
                                                 << "The converter's report stopped before it was whole" << true;
}

void CtlProvisionLineTest::unitTakenOffOrSwapped()
{
    QFETCH(QByteArray, command);
    QFETCH(int, nth);
    QFETCH(bool, cutReport);
    QFETCH(int, absentMs);
    QFETCH(QStringList, events);
    QFETCH(QString, failedReason);
    QFETCH(bool, failedReset);

    ScriptedBench bench;
    ScriptedLink *scripted = nullptr;
    ScriptedLink link([&](const QByteArray &c, HostSettings at, int n) { return bench.script(*scripted)(c, at, n); });
    scripted = &link;
    int seen = 0;
    link.onWrite = [&](const QByteArray &written) {
        if (written != command || ++seen != nth)
            return;
        if (cutReport)
            bench.cutNextReport(CutInTheMac, absentMs, QStringLiteral("3916"));
        else
            bench.pull(absentMs, QStringLiteral("3916"));
    };

    bool finished = false;
    const QString path = files_.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-') + ".jsonl");
    const QList<QJsonObject> journal = RunLine(link, path, 1, finished);
    QVERIFY2(finished, qPrintable(Events(journal).join(", ")));
    QCOMPARE(Events(journal), events);
    // Only the new unit is done, under its own id: no phantom unit, nothing under another's id.
    const QJsonObject done = journal.last();
    QCOMPARE(done.value("device_id").toString(), QStringLiteral("3916"));
    QCOMPARE(done.value("before").toObject().value("device_id").toString(), QStringLiteral("3916"));
    QCOMPARE(done.value("after").toObject().value("device_id").toString(), QStringLiteral("3916"));
    QCOMPARE(done.value("after").toObject().value("converter_ip").toString(),
             events.size() == 2 ? QStringLiteral("10.0.0.17") : QStringLiteral("10.0.0.18"));
    if (!failedReason.isEmpty()) {
        const QJsonObject failed = journal.at(1);
        QVERIFY2(failed.value("reason").toString().startsWith(failedReason), qPrintable(failed.value("reason").toString()));
        QCOMPARE(failed.value("reset").toBool(), failedReset);
    }
}

// What a unit says about itself reaches the terminal as text: its device id cannot act on the
// terminal or fake a line. The journal keeps it as it came.
void CtlProvisionLineTest::outsideTextIsEscaped()
{
    const QString hostile = QStringLiteral("39\x1b]0;PWNED\x07");
    ScriptedBench bench(hostile);
    ScriptedLink *scripted = nullptr;
    ScriptedLink link([&](const QByteArray &c, HostSettings at, int n) { return bench.script(*scripted)(c, at, n); });
    scripted = &link;
    bool finished = false;
    QByteArray err;
    QList<QJsonObject> journal;
    {
        CapturedStandardError captured(files_.filePath("hostile.err"));
        journal = RunLine(link, files_.filePath("hostile.jsonl"), 1, finished);
        err = captured.text();
    }
    QVERIFY2(finished, err.constData());
    QVERIFY2(err.contains("unit 1 (device 39\\x1b]0;PWNED\\x07) reserved"), err.constData());
    QVERIFY(!err.contains('\x1b') && !err.contains('\x07'));
    QCOMPARE(journal.last().value("device_id").toString(), hostile);
}

// A failed unit's reason and the converter's state are two sentences in the journal.
void CtlProvisionLineTest::reasonAndStateAreSentences()
{
    ScriptedBench bench;
    bench.refuses = "SETLIP";
    ScriptedLink *scripted = nullptr;
    ScriptedLink link([&](const QByteArray &c, HostSettings at, int n) { return bench.script(*scripted)(c, at, n); });
    scripted = &link;
    bool finished = false;
    const QList<QJsonObject> journal = RunLine(link, files_.filePath("differs.jsonl"), 1, finished,
                                               [](const QList<QJsonObject> &lines) { return lines.size() >= 2; });
    QVERIFY(finished);
    QCOMPARE(Events(journal).mid(0, 2), QStringList({"reserved 1", "failed 1"}));
    QCOMPARE(journal.at(1).value("reason").toString(),
             QStringLiteral("the converter reports other values than were sent. The converter was restarted and "
                            "reports other settings than were sent."));
}

QTEST_GUILESS_MAIN(CtlProvisionLineTest)
#include "tst_ctl_provisionline.moc"
