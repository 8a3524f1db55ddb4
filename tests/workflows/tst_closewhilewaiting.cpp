#include "DeviceDir.h"
#include "SimConverter.h"

#include <QDateTime>
#include <QProcess>
#include <QTest>

// Closing the window ends the program at once, even from inside a wait: no waiting handler
// resumes, and nothing more reaches the converter.
class CloseWhileWaitingTest : public QObject
{
    Q_OBJECT
private slots:
    void closeEndsAtOnce_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QStringList>("simOptions");
        QTest::newRow("handshake") << "handshake" << QStringList{"--mute"};
        QTest::newRow("detection") << "detection" << QStringList{"--mute"};
        QTest::newRow("read") << "read" << QStringList{};
        QTest::newRow("restart wait") << "restart" << QStringList{};
    }
    void closeEndsAtOnce()
    {
        QFETCH(QString, phase);
        QFETCH(QStringList, simOptions);
        DeviceDir devices;
        SimConverter sim;
        QVERIFY2(sim.startAsCom(devices, 1, simOptions), qPrintable(sim.errorString()));

        QProcess probe;
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(QStringLiteral(CLOSE_PROBE), {phase});
        QVERIFY(probe.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(probe.canReadLine() || probe.state() == QProcess::NotRunning, 30000);
        const QByteArray line = probe.readLine().trimmed();
        QVERIFY2(line.startsWith("closing "), line.constData());
        const qint64 closedAt = line.mid(8).toLongLong();
        const int framesAtClose = int(sim.frames().size());

        QVERIFY(probe.state() == QProcess::NotRunning || probe.waitForFinished(2000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
        QCOMPARE(probe.readAll(), QByteArray()); // no handler resumed

        QTest::qWait(1500);
        const QList<SimFrame> frames = sim.frames();
        QVERIFY(frames.size() >= 1);
        // A frame written just before the close may reach the simulator's record after the
        // probe's line did; nothing may be written after the close.
        for (qsizetype i = framesAtClose; i < frames.size(); ++i)
            QVERIFY2(frames.at(i).msSinceEpoch <= closedAt + 50, frames.at(i).command.constData());
    }
};

QTEST_GUILESS_MAIN(CloseWhileWaitingTest)
#include "tst_closewhilewaiting.moc"
