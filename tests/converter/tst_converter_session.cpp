#include "ScriptedLink.h"
#include "converter/ConverterSession.h"
#include "converter/Narration.h"
#include "converter/SessionTexts.h"
#include "converter/Timings.h"
#include "protocol/Frames.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

// What the session says, kept for the test to read.
class SaidLines : public Narration
{
public:
    void message(const QString &text) override { lines << text; }
    void step(int, int, const QString &text) override { lines << text; }
    QStringList lines;
};


const HostSettings At9600None{3, 0};
const HostSettings At1200None{0, 0};
const HostSettings At1200Even{0, 1};
const HostSettings At57600Even{7, 1};

// A converter that answers CONNECT at these settings only.
ScriptedLink::Script AnswersAt(HostSettings settings)
{
    return [settings](const QByteArray &command, HostSettings at, int) -> QByteArray {
        return command == "CONNECT" && at == settings ? QByteArray("connect ok\r\n") : QByteArray();
    };
}

struct Stops {
    int count = 0;
    StopRequests requests()
    {
        return {[this] { return count; }, [] { return QStringLiteral("Stopped by the test."); }};
    }
};

QList<QByteArray> SettingFrames(int n)
{
    QList<QByteArray> frames;
    for (int i = 0; i < n; ++i)
        frames << protocol::BuildFrame("SETLPORTA", QByteArray(2, char(i)));
    return frames;
}

} // namespace

// The session's decisions at the moment they are made, against a scripted converter: which
// CONNECTs go out, when a stop request is obeyed, what a lost line leaves.
class CtlSessionTest : public QObject
{
    Q_OBJECT
private slots:
    void connect_data()
    {
        QTest::addColumn<int>("lateAnswerToConnect");
        QTest::addColumn<bool>("detect");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("speedCode");
        QTest::addColumn<int>("parityCode");
        QTest::addColumn<QByteArrayList>("commands");
        // The first try needs no confirming CONNECT: nothing at other settings was asked.
        QTest::newRow("answer at the start") << 0 << true << int(Outcome::Done) << 3 << 0 << QByteArrayList{"CONNECT"};
        // A stray "connect ok" in the first attempt (1200 None) is not confirmed there; the
        // converter at 1200 Even answers both CONNECTs of its attempt.
        QTest::newRow("late answer in detection")
            << 2 << true << int(Outcome::Done) << 0 << 1
            << QByteArrayList{"CONNECT", "CONNECT", "CONNECT", "CONNECT", "CONNECT"};
        QTest::newRow("no detection") << 0 << false << int(Outcome::NoAnswer) << 3 << 0 << QByteArrayList{"CONNECT"};
    }
    void connect()
    {
        QFETCH(int, lateAnswerToConnect);
        QFETCH(bool, detect);
        QFETCH(int, outcome);
        QFETCH(int, speedCode);
        QFETCH(int, parityCode);
        QFETCH(QByteArrayList, commands);
        const bool late = lateAnswerToConnect > 0;
        const HostSettings converter = late || !detect ? At1200Even : At9600None;
        const ScriptedLink::Script answers = AnswersAt(converter);
        ScriptedLink link([&](const QByteArray &command, HostSettings at, int count) {
            if (count == lateAnswerToConnect)
                return QByteArray("connect ok\r\n");
            return answers(command, at, count);
        });
        SaidLines progress;
        Stops stops;
        ConverterSession session(link, progress, stops.requests());

        QCOMPARE(int(session.connect(At9600None, detect)), outcome);
        QCOMPARE(link.commands(), commands);
        if (outcome == int(Outcome::Done)) {
            QCOMPARE(session.settings(), (HostSettings{speedCode, parityCode}));
            QCOMPARE(link.written.last().at, (HostSettings{speedCode, parityCode}));
        } else {
            QCOMPARE(session.errorText(), NoAnswerAtText(link.port(), At9600None));
        }
        if (late) {
            // Both CONNECTs of the stray attempt went out at 1200 None.
            QCOMPARE(link.written.at(1).at, At1200None);
            QCOMPARE(link.written.at(2).at, At1200None);
        }
    }

    // Once the first frame is out, one stop request lets the rest and RESET go; a second one
    // stops before the next frame, and RESET stays unsent.
    void stopRequestsDuringTheFrames_data()
    {
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("sent");
        QTest::addColumn<bool>("reset");
        QTest::newRow("one request") << 1 << int(Outcome::Done) << 5 << true;
        QTest::newRow("two requests") << 2 << int(Outcome::Interrupted) << 2 << false;
    }
    void stopRequestsDuringTheFrames()
    {
        QFETCH(int, requests);
        QFETCH(int, outcome);
        QFETCH(int, sent);
        QFETCH(bool, reset);
        ScriptedLink link(AnswersAt(At9600None));
        SaidLines progress;
        Stops stops;
        ConverterSession session(link, progress, stops.requests());
        QCOMPARE(session.open(At9600None), Outcome::Done);
        link.onWrite = [&](const QByteArray &) {
            if (link.written.size() == 2)
                stops.count = requests;
        };

        int wentOut = -1;
        QCOMPARE(int(session.sendAndReset(SettingFrames(5), wentOut)), outcome);
        QCOMPARE(wentOut, sent);
        QCOMPARE(link.commands().contains("RESET"), reset);
        if (!reset)
            QCOMPARE(session.errorText(), QStringLiteral("Stopped by the test."));
        // A request before anything went out stops at once.
        stops.count = 1;
        QCOMPARE(session.sendAndReset(SettingFrames(5), wentOut), Outcome::Interrupted);
        QCOMPARE(wentOut, 0);
    }

    void lineLostDuringTheFrames()
    {
        ScriptedLink link(AnswersAt(At9600None));
        link.loseAtWrite = 4;
        SaidLines progress;
        Stops stops;
        ConverterSession session(link, progress, stops.requests());
        QCOMPARE(session.open(At9600None), Outcome::Done);
        int sent = -1;
        QCOMPARE(session.sendAndReset(SettingFrames(5), sent), Outcome::Lost);
        QCOMPARE(sent, 3);
        QCOMPARE(session.errorText(), link.errorText());
    }

    // After RESET the line moves to the converter's new settings and asks until it answers
    // there; without an answer the wait ends at its time-out.
    void restartWait_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::newRow("answers after a while") << true;
        QTest::newRow("never answers") << false;
    }
    void restartWait()
    {
        QFETCH(bool, answers);
        QElapsedTimer sinceReset;
        ScriptedLink link([&](const QByteArray &command, HostSettings at, int) {
            const bool up = answers && sinceReset.isValid() && sinceReset.elapsed() > 1500;
            return command == "CONNECT" && at == At57600Even && up ? QByteArray("connect ok\r\n") : QByteArray();
        });
        SaidLines progress;
        Stops stops;
        ConverterSession session(link, progress, stops.requests());
        QCOMPARE(session.open(At9600None), Outcome::Done);
        sinceReset.start();

        const Outcome outcome = session.awaitRestart(At57600Even, 3000);
        QCOMPARE(link.opens, 2);
        QVERIFY(link.written.size() >= 2);
        for (const ScriptedLink::Written &w : link.written) {
            QCOMPARE(w.command, QByteArray("CONNECT"));
            QCOMPARE(w.at, At57600Even);
        }
        if (answers) {
            QCOMPARE(outcome, Outcome::Done);
        } else {
            QCOMPARE(outcome, Outcome::NoAnswer);
            QCOMPARE(session.errorText(), RestartTimeoutText(link.port(), At57600Even, 3000));
        }
    }

    // A report that arrives in pieces is read whole; one that never stops is refused.
    void readReport_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("outcome");
        QTest::newRow("whole report") << QByteArray("IP : 10.1.2.3\r\nGateIP: 10.1.2.1\r\n") << int(Outcome::Done);
        QTest::newRow("flood") << QByteArray(64 * 1024, 'x') << int(Outcome::NoAnswer);
        QTest::newRow("silence") << QByteArray() << int(Outcome::NoAnswer);
    }
    void readReport()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, outcome);
        ScriptedLink link([&](const QByteArray &command, HostSettings, int) {
            return command == "IPCONFIG" ? reply : QByteArray();
        });
        SaidLines progress;
        Stops stops;
        ConverterSession session(link, progress, stops.requests());
        QCOMPARE(session.open(At9600None), Outcome::Done);
        QString report;
        QCOMPARE(int(session.readReport(report)), outcome);
        if (outcome == int(Outcome::Done))
            QCOMPARE(report, QString::fromLatin1(reply) + QStringLiteral("\r\n"));
        else
            QCOMPARE(session.errorText(), reply.isEmpty() ? NoReportText() : ReportFloodText(reportAtMostBytes));
    }
};

QTEST_GUILESS_MAIN(CtlSessionTest)
#include "tst_converter_session.moc"
