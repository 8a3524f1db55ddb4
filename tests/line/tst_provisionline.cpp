#include "ScriptedBench.h"
#include "converter/ExitStatus.h"
#include "journal/FileJournal.h"
#include "line/LineEventJson.h"
#include "line/ProvisionLine.h"
#include "line/ProvisionRun.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <mutex>
#include <thread>

// provision's line on a scripted bench, in-process, with a unit pulled or swapped at the exact
// frame: which unit is on the line is told by a whole report, a confirming CONNECT, and the
// same unit asked again before its first frame, before RESET and at the read-back. What the
// line reports comes as events, in order.
class ProvisionLineTest : public QObject
{
    Q_OBJECT
private slots:
    void unitTakenOffOrSwapped_data();
    void unitTakenOffOrSwapped();
    void oneUnitsLife();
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

// What the line reported, as it came.
class RecordingSink : public LineSink
{
public:
    void event(const LineEvent &event) override
    {
        const std::lock_guard<std::mutex> guard(mutex_);
        events_ << event;
    }
    void message(const LineMessage &message) override
    {
        const std::lock_guard<std::mutex> guard(mutex_);
        messages_ << message;
    }
    QList<LineEvent> events()
    {
        const std::lock_guard<std::mutex> guard(mutex_);
        return events_;
    }
    QList<LineMessage> messages()
    {
        const std::lock_guard<std::mutex> guard(mutex_);
        return messages_;
    }
    // The events' names, a run of the same name said once ("writing" for the twelve frames).
    QStringList names()
    {
        QStringList names;
        for (const LineEvent &event : events()) {
            const QString name = LineEventName(event.kind);
            if (names.isEmpty() || names.last() != name)
                names << name;
        }
        return names;
    }

private:
    std::mutex mutex_;
    QList<LineEvent> events_;
    QList<LineMessage> messages_;
};

// The line on `link` until `count` units are done, the journal is `enough`, or the time is up:
// the journal's objects.
QList<QJsonObject> RunLine(ScriptedLink &link, const QString &journalPath, int count, bool &finished,
                           RecordingSink &sink, const std::function<bool(const QList<QJsonObject> &)> &enough = {})
{
    LineOptions options;
    options.journal = journalPath;
    options.sequences = {QStringLiteral("converter_ip=10.0.0.17")};
    options.count = count;
    options.start = At9600None;
    options.restartTimeoutMs = 3000;
    options.bench = QStringLiteral("east");
    const ProvisionSetup setup = SetUpProvision(options, QDateTime::currentDateTime());
    FileJournal journal(journalPath);
    QList<QJsonObject> objects;
    if (!setup.problems.isEmpty() || !journal.open())
        return objects;
    const StopRequests none{[] { return 0; }, [] { return QStringLiteral("Stopped by the test."); }};
    ProvisionRun run(setup, options, sink, none);
    run.setJournal(journal);
    std::atomic<bool> ended{false};
    std::thread line([&] {
        RunProvisionLine(link, QStringLiteral("COM1"), run);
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

void ProvisionLineTest::unitTakenOffOrSwapped_data()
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
    QTest::addColumn<QStringList>("lineEvents"); // the events of the unit pulled, up to its end

    const QStringList onlyTheNewUnit{"reserved 1", "done 1"};
    const QStringList failedThenNewUnit{"reserved 1", "failed 1", "reserved 2", "done 2"};
    // The new unit's life, from its first answer.
    const QStringList newUnit{"connected", "reserved", "writing", "restarting", "verifying", "done"};
    const QStringList notTaken = QStringList{"waiting", "connected", "waiting"} + newUnit;
    QTest::newRow("pulled during the confirming CONNECT") << QByteArray("CONNECT") << 2 << false << 300 << onlyTheNewUnit
                                                          << QString() << false << QStringList{"waiting"} + newUnit;
    QTest::newRow("pulled during the report") << QByteArray("IPCONFIG") << 1 << true << 300 << onlyTheNewUnit << QString()
                                              << false << QStringList{"waiting"} + newUnit;
    QTest::newRow("pulled between the report and the first frame")
        << QByteArray("IPCONFIG") << 2 << false << 300 << onlyTheNewUnit << QString() << false << notTaken;
    QTest::newRow("swapped between the read and the frames")
        << QByteArray("IPCONFIG") << 2 << false << 0 << onlyTheNewUnit << QString() << false << notTaken;
    QTest::newRow("pulled during the frames")
        << QByteArray("SETMAC") << 1 << false << 2500 << failedThenNewUnit << "the unit did not answer before RESET" << false
        << QStringList{"waiting", "connected", "reserved", "writing", "failed", "gone", "waiting"} + newUnit;
    QTest::newRow("swapped during the frames")
        << QByteArray("SETMAC") << 1 << false << 0 << failedThenNewUnit << "the unit was swapped. Sent" << false
        << QStringList{"waiting", "connected", "reserved", "writing", "failed", "waiting"} + newUnit;
    QTest::newRow("swapped during the restart wait")
        << QByteArray("CONNECT") << 3 << false << 300 << failedThenNewUnit << "the unit was swapped. All settings and RESET"
        << true
        << QStringList{"waiting", "connected", "reserved", "writing", "restarting", "verifying", "failed", "waiting"} + newUnit;
    QTest::newRow("pulled during the read-back")
        << QByteArray("IPCONFIG") << 4 << true << 300 << failedThenNewUnit << "The converter's report stopped before it was whole"
        << true
        << QStringList{"waiting", "connected", "reserved", "writing", "restarting", "verifying", "failed", "gone", "waiting"}
               + newUnit;
}

void ProvisionLineTest::unitTakenOffOrSwapped()
{
    QFETCH(QByteArray, command);
    QFETCH(int, nth);
    QFETCH(bool, cutReport);
    QFETCH(int, absentMs);
    QFETCH(QStringList, events);
    QFETCH(QString, failedReason);
    QFETCH(bool, failedReset);
    QFETCH(QStringList, lineEvents);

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
    RecordingSink sink;
    const QList<QJsonObject> journal = RunLine(link, path, 1, finished, sink);
    QVERIFY2(finished, qPrintable(Events(journal).join(", ")));
    QCOMPARE(Events(journal), events);
    QCOMPARE(sink.names(), lineEvents);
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
        // The event says what the journal says.
        const QList<LineEvent> events = sink.events();
        const auto event = std::find_if(events.begin(), events.end(),
                                        [](const LineEvent &e) { return e.kind == LineEventKind::Failed; });
        QVERIFY(event != events.end());
        QCOMPARE(event->unit, 1);
        QCOMPARE(event->deviceId, QStringLiteral("3915"));
        QCOMPARE(event->reason, failed.value("reason").toString());
        QCOMPARE(event->status, failed.value("status").toInt());
        QCOMPARE(event->reset, failedReset);
    }
}

// One unit from its first answer to done, every event with its port, bench and unit, and the
// frames and the restart wait counted.
void ProvisionLineTest::oneUnitsLife()
{
    ScriptedBench bench;
    ScriptedLink *scripted = nullptr;
    ScriptedLink link([&](const QByteArray &c, HostSettings at, int n) { return bench.script(*scripted)(c, at, n); });
    scripted = &link;
    bool finished = false;
    RecordingSink sink;
    const QList<QJsonObject> journal = RunLine(link, files_.filePath("life.jsonl"), 1, finished, sink);
    QVERIFY(finished);
    QCOMPARE(sink.names(), QStringList({"waiting", "connected", "reserved", "writing", "restarting", "verifying", "done"}));
    const QList<LineEvent> events = sink.events();
    QStringList writing;
    for (const LineEvent &event : events) {
        QCOMPARE(event.port, QStringLiteral("COM1"));
        QCOMPARE(event.bench, QStringLiteral("east"));
        QVERIFY(event.time.isValid());
        if (event.kind != LineEventKind::Waiting)
            QCOMPARE(event.deviceId, QStringLiteral("3915"));
        if (event.kind >= LineEventKind::Reserved)
            QCOMPARE(event.unit, 1);
        if (event.kind == LineEventKind::Writing)
            writing << QStringLiteral("%1/%2").arg(event.sent).arg(event.total);
    }
    QCOMPARE(writing.size(), 12);
    QCOMPARE(writing.first(), QStringLiteral("1/12"));
    QCOMPARE(writing.last(), QStringLiteral("12/12"));
    const LineEvent &reserved = *std::find_if(events.begin(), events.end(),
                                              [](const LineEvent &e) { return e.kind == LineEventKind::Reserved; });
    QCOMPARE(reserved.values, KeyTexts({{"converter_ip", "10.0.0.17"}}));
    const LineEvent &done = events.last();
    QCOMPARE(done.values, KeyTexts({{"converter_ip", "10.0.0.17"}}));
    QCOMPARE(done.after.value("device_id").toString(), QStringLiteral("3915"));
    QCOMPARE(QJsonValue(done.after), journal.last().value("after"));
    // The stream's line for it: one JSON object with the journal's keys.
    const QJsonObject line = QJsonDocument::fromJson(LineEventJson(done)).object();
    QCOMPARE(line.value("v").toInt(), 1);
    QCOMPARE(line.value("event").toString(), QStringLiteral("done"));
    QCOMPARE(line.value("unit").toInt(), 1);
    QCOMPARE(line.value("after"), journal.last().value("after"));
}

// What a unit says about itself reaches the terminal as text: its device id cannot act on the
// terminal or fake a line. The journal keeps it as it came.
void ProvisionLineTest::outsideTextIsEscaped()
{
    const QString hostile = QStringLiteral("39\x1b]0;PWNED\x07");
    ScriptedBench bench(hostile);
    ScriptedLink *scripted = nullptr;
    ScriptedLink link([&](const QByteArray &c, HostSettings at, int n) { return bench.script(*scripted)(c, at, n); });
    scripted = &link;
    bool finished = false;
    RecordingSink sink;
    const QList<QJsonObject> journal = RunLine(link, files_.filePath("hostile.jsonl"), 1, finished, sink);
    QVERIFY(finished);
    QStringList texts;
    for (const LineMessage &message : sink.messages())
        texts << message.text;
    const QString said = texts.join('\n');
    QVERIFY2(said.contains("unit 1 (device 39\\x1b]0;PWNED\\x07) reserved"), qPrintable(said));
    QVERIFY(!said.contains('\x1b') && !said.contains('\x07'));
    // The events carry it as it came; their stream writes it escaped.
    QCOMPARE(sink.events().last().deviceId, hostile);
    const QByteArray stream = LineEventJson(sink.events().last());
    QVERIFY(!stream.contains('\x1b') && !stream.contains('\x07'));
    QCOMPARE(QJsonDocument::fromJson(stream).object().value("device_id").toString(), hostile);
    QCOMPARE(journal.last().value("device_id").toString(), hostile);
}

// A failed unit's reason and the converter's state are two sentences in the journal.
void ProvisionLineTest::reasonAndStateAreSentences()
{
    ScriptedBench bench;
    bench.refuses = "SETLIP";
    ScriptedLink *scripted = nullptr;
    ScriptedLink link([&](const QByteArray &c, HostSettings at, int n) { return bench.script(*scripted)(c, at, n); });
    scripted = &link;
    bool finished = false;
    RecordingSink sink;
    const QList<QJsonObject> journal = RunLine(link, files_.filePath("differs.jsonl"), 1, finished, sink,
                                               [](const QList<QJsonObject> &lines) { return lines.size() >= 2; });
    QVERIFY(finished);
    QCOMPARE(Events(journal).mid(0, 2), QStringList({"reserved 1", "failed 1"}));
    QCOMPARE(journal.at(1).value("reason").toString(),
             QStringLiteral("the converter reports other values than were sent. The converter was restarted and "
                            "reports other settings than were sent."));
}

QTEST_GUILESS_MAIN(ProvisionLineTest)
#include "tst_provisionline.moc"
