#include "WindowRig.h"

#include "workflows/Connection.h"
#include "workflows/PortEvents.h"

#include <QSignalSpy>
#include <QTimer>

namespace {
const QStringList speeds = {"1200", "2400", "4800", "9600", "14400", "19200", "38400", "57600", "115200"};
const QStringList parities = {"None", "Even", "Odd"};

QString expectedTryLines(int attempts)
{
    QString lines;
    for (int k = 0; k < attempts; ++k)
        lines += QStringLiteral("\r\nTry: COM1 %1 %2").arg(speeds[k / 3], parities[k % 3]);
    return lines;
}
} // namespace

// Finding the converter's speed and parity, and a converter that never answers.
class DetectionTest : public QObject
{
    Q_OBJECT
private slots:
    void detectsConverterAt57600Even()
    {
        WindowRig rig;
        QVERIFY(rig.start({"--speed", "57600", "--parity", "Even"}));
        QSignalSpy progress(rig.form->ProgressBar1, &QProgressBar::valueChanged);
        QVERIFY(progress.isValid());
        const QString before = rig.form->logText();

        rig.clickConnect();

        QCOMPARE(rig.form->logText(),
                 before + QStringLiteral("\r\nCOM1 9600 None\r\nTry default serial : \r\nCOM1 9600 None failed.")
                     + expectedTryLines(23) + QStringLiteral("\r\nconnect ok\r\nconnect ok"));
        QCOMPARE(rig.form->Bps->currentText(), QStringLiteral("57600"));
        QCOMPARE(rig.form->Parity->currentText(), QStringLiteral("Even"));
        QCOMPARE(rig.form->status(), QStringLiteral("connected"));
        QCOMPARE(rig.form->cmdOpenPort->text(), QStringLiteral("Disconnect"));
        QCOMPARE(rig.form->ProgressBar1->value(), 0);
        QVERIFY(rig.connectControlsEnabled());
        QVERIFY(rig.settingButtonsEnabled());

        QList<int> values;
        for (const QList<QVariant> &signal : progress)
            values << signal.first().toInt();
        QCOMPARE(values.size(), 24);
        QCOMPARE(values.at(0), 4);
        QCOMPARE(values.at(9), 37);
        QCOMPARE(values.at(22), 85);
        QCOMPARE(values.last(), 0);

        // On the wire: the default, then every combination up to the one that answered, and
        // the CONNECT that confirmed it there.
        const QList<SimFrame> frames = rig.sim.frames();
        QCOMPARE(frames.size(), 25);
        QCOMPARE(frames.last().command, QByteArray("CONNECT"));
        QCOMPARE(frames.last().speed, 57600u);
        QCOMPARE(frames.last().parity, QStringLiteral("Even"));
        QCOMPARE(frames.first().speed, 9600u);
        for (int k = 0; k < 23; ++k) {
            QCOMPARE(frames.at(k + 1).command, QByteArray("CONNECT"));
            QCOMPARE(frames.at(k + 1).speed, speeds[k / 3].toUInt());
            QCOMPARE(frames.at(k + 1).parity, parities[k % 3]);
        }
    }

    void noConverterAnswers()
    {
        WindowRig rig;
        QVERIFY(rig.start({"--mute"}));
        QSignalSpy progress(rig.form->ProgressBar1, &QProgressBar::valueChanged);
        QVERIFY(progress.isValid());
        const QString before = rig.form->logText();

        rig.clickConnect();

        QCOMPARE(rig.form->logText(),
                 before + QStringLiteral("\r\nCOM1 9600 None\r\nTry default serial : \r\nCOM1 9600 None failed.")
                     + expectedTryLines(27) + QStringLiteral("\r\nNo speed and parity answered on COM1."));
        QCOMPARE(rig.form->status(), QStringLiteral("converter connection fails"));
        QCOMPARE(rig.form->cmdOpenPort->text(), QStringLiteral("Connect"));
        QVERIFY(!rig.form->connected);
        QVERIFY(rig.connectControlsEnabled());
        QVERIFY(rig.settingButtonsDisabled());
        QCOMPARE(rig.form->Bps->currentText(), QStringLiteral("9600"));
        QCOMPARE(rig.form->Parity->currentText(), QStringLiteral("None"));
        // Left open at the last combination tried.
        QVERIFY(rig.form->MSComm1->PortOpen());
        QCOMPARE(rig.form->MSComm1->Settings(), QStringLiteral("115200,O,8,1"));

        const QList<int> expected = {4, 7, 11, 15, 19, 22, 26, 30, 33, 37, 41, 44, 48, 52, 56, 59, 63, 67,
                                     70, 74, 78, 81, 85, 89, 93, 96, 100, 0};
        QList<int> values;
        for (const QList<QVariant> &signal : progress)
            values << signal.first().toInt();
        QCOMPARE(values, expected);
        QCOMPARE(rig.sim.commands().size(), 28);
    }

    // The default's "connect ok" comes after its handshake gave up, while the detection's first
    // attempt (1200, None) waits: only a reply to that attempt's own CONNECT may count, so the
    // detection goes on instead of settling on 1200 while the converter runs at 9600.
    void lateReplyIsNotCredited()
    {
        WindowRig rig;
        QVERIFY(rig.start({"--reply-delay-ms", "600"}));
        // Every reply comes too late, so no attempt can succeed: once the second attempt has
        // begun, the simulator goes away and the detection ends early.
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (rig.form->logText().contains(QStringLiteral("Try: COM1 1200 Even"))) {
                watch.stop();
                rig.sim.stop();
            }
        });
        watch.start();

        rig.clickConnect();

        const QString log = rig.form->logText();
        QVERIFY2(log.contains(QStringLiteral("\r\nTry: COM1 1200 None\r\nconnect ok\r\nTry: COM1 1200 Even")),
                 qPrintable(log));
        QVERIFY(!rig.form->connected);
        QCOMPARE(rig.form->cmdOpenPort->text(), QStringLiteral("Connect"));
        QCOMPARE(rig.form->Bps->currentText(), QStringLiteral("9600"));
        QCOMPARE(rig.form->Parity->currentText(), QStringLiteral("None"));
    }

    // A port that cannot be opened is told once, however often the detection tries it, and
    // the program goes on with the port closed.
    void openFailureToldOnce()
    {
        WindowRig rig;
        QVERIFY(rig.start());
        rig.sim.stop(); // the link now leads nowhere
        const QString before = rig.form->logText();

        BeginOpenFailureReporting(*rig.form);
        for (int attempt = 0; attempt < 3; ++attempt)
            OpenSelectedPort(*rig.form);

        QVERIFY(!rig.form->MSComm1->PortOpen());
        const QString added = rig.form->logText().mid(before.size());
        QVERIFY2(added.startsWith(QStringLiteral("\r\nCOM1")) && added.count(QStringLiteral("\r\n")) == 1,
                 qPrintable(added));
    }
};

QTEST_MAIN(DetectionTest)
#include "tst_detection.moc"
