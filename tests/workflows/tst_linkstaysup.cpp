#include "WindowRig.h"

#include <QSignalSpy>

#include <csignal>
#include <thread>

// The link stays up while the converter is there, over repeated runs: the converter's replies
// arrive over time, in pieces, while the receive handler and the window's modal boxes run
// the event loop. A fault of that kind shows in some runs only, so each case runs again and
// again.
class LinkStaysUpTest : public QObject
{
    Q_OBJECT
private:
    static void runs(int count)
    {
        QTest::addColumn<int>("run");
        for (int run = 1; run <= count; ++run)
            QTest::addRow("run %d", run) << run;
    }

private slots:
    // Three refused fields, each box open for a while as the operator reads it, against a
    // converter that acknowledges every setting: every accepted frame, RESET, and after the
    // restart wait the restart handshake, with the port open throughout.
    void sendWithRefusedFieldsReachesTheRestart_data() { runs(3); }
    void sendWithRefusedFieldsReachesTheRestart()
    {
        WindowRig rig;
        QVERIFY(rig.start());
        rig.boxes.setOpenMs(700);
        QSignalSpy lost(rig.form->MSComm1, &MSComm::portLost);
        QVERIFY(lost.isValid());
        rig.clickConnect();
        QVERIFY(rig.form->connected);
        rig.form->GateIP->setText(QStringLiteral("10.0.0.300"));
        rig.form->RstTime->setText(QStringLiteral("65536"));
        rig.form->ServerIP->setText(QString());

        rig.form->cmdSetAll->click();

        QCOMPARE(rig.boxes.texts(),
            (QStringList{"Enter the correct gateway", "Reset interval can not be greater than 65535 minutes",
                "Enter the IP address"}));
        QVERIFY2(lost.isEmpty(), qPrintable(lost.value(0).value(0).toString()));
        QVERIFY(rig.form->MSComm1->PortOpen());
        QVERIFY(rig.form->logText().endsWith(
            QStringLiteral("\r\nset settings\r\nGateway not sent: 10.0.0.300\r\nReset Time not sent: 65536"
                           "\r\nServer IP not sent: \r\nRestarting...")));
        QVERIFY(rig.form->Timer4->isActive());
        QVERIFY(rig.sim.waitForFrames(11));
        QCOMPARE(rig.sim.commands(),
            (QByteArrayList{"CONNECT", "SETLIP", "SETZYM", "SETLPORTA", "SETPRO", "SETMAC", "COMBTL", "COMJY",
                "SETSPORTA", "USESVRA", "RESET"}));

        QTRY_VERIFY_WITH_TIMEOUT(!rig.form->Timer4->isActive(), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.form->status(), QStringLiteral("connected"), 10000);
        QVERIFY(rig.sim.waitForFrames(12));
        QCOMPARE(rig.sim.frames().last().command, QByteArray("CONNECT"));
        QCOMPARE(rig.sim.frames().last().outcome, QStringLiteral("understood"));
        QVERIFY2(lost.isEmpty(), qPrintable(lost.value(0).value(0).toString()));
        QVERIFY(rig.form->MSComm1->PortOpen());
        QVERIFY(!rig.form->logText().contains(QStringLiteral("stopped working")));
    }

    // Replies byte by byte, about one a millisecond, as a built-in serial port delivers them
    // at 9600 bps: the receive handler drains the line while the bytes keep coming.
    void readAtSingleBytePaceFillsEveryField_data() { runs(10); }
    void readAtSingleBytePaceFillsEveryField()
    {
        WindowRig rig;
        QVERIFY(rig.start({"--pace-ms", "1", "--ip", "10.1.2.3", "--gateway", "10.1.2.1", "--mask", "255.255.0.0",
            "--mac", "02-00-00-12-34-56", "--local-port", "8081", "--protocol", "UDP", "--reset-time", "60",
            "--server-ip", "10.1.2.100", "--server-port", "8082", "--client-mode"}));
        QSignalSpy lost(rig.form->MSComm1, &MSComm::portLost);
        QVERIFY(lost.isValid());
        rig.clickConnect();
        QVERIFY(rig.form->connected);

        rig.form->cmdRead->click();
        QTRY_VERIFY_WITH_TIMEOUT(rig.form->logText().endsWith(QStringLiteral("\r\nread settings done.")), 20000);

        QVERIFY2(lost.isEmpty(), qPrintable(lost.value(0).value(0).toString()));
        QVERIFY(rig.form->MSComm1->PortOpen());
        QCOMPARE(rig.form->mcuIP->text(), QStringLiteral("10.1.2.3"));
        QCOMPARE(rig.form->GateIP->text(), QStringLiteral("10.1.2.1"));
        QCOMPARE(rig.form->mcuZWYM->text(), QStringLiteral("255.255.0.0"));
        QCOMPARE(rig.form->mcuMAC->text(), QStringLiteral("02-00-00-12-34-56"));
        QCOMPARE(rig.form->LocalPort->text(), QStringLiteral("8081"));
        QCOMPARE(rig.form->protocal->currentText(), QStringLiteral("UDP"));
        QCOMPARE(rig.form->UserBtl->currentText(), QStringLiteral("9600"));
        QCOMPARE(rig.form->JiaoYan->currentText(), QStringLiteral("None"));
        QCOMPARE(rig.form->RstTime->text(), QStringLiteral("60"));
        QCOMPARE(rig.form->ServerIP->text(), QStringLiteral("10.1.2.100"));
        QCOMPARE(rig.form->ServerPort->text(), QStringLiteral("8082"));
        QVERIFY(rig.form->EnableServer->isChecked());
        QVERIFY(rig.settingButtonsEnabled());
    }

    // The adapter is pulled after SETMAC: Send stops there, announces no restart, and the log
    // says what happened.
    void deviceLostDuringSendIsToldAsALoss()
    {
        WindowRig rig;
        QVERIFY(rig.start());
        rig.clickConnect();
        QVERIFY(rig.form->connected);
        const qint64 simPid = rig.sim.processId();
        QVERIFY(simPid > 0);
        // Send holds the event thread, so the pull comes from another thread: as soon as the
        // converter has SETMAC, its end of the line closes.
        std::jthread pull([&rig, simPid] {
            const QDeadlineTimer deadline(30000);
            while (!rig.sim.commands().contains("SETMAC") && !deadline.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ::kill(pid_t(simPid), SIGKILL);
        });

        rig.form->cmdSetAll->click();
        pull.join();

        const QString lossLine =
            QStringLiteral("\r\nCOM1 (%1) stopped working: the device disappeared. The port is closed.")
                .arg(rig.devices.comPath(1));
        QTRY_VERIFY_WITH_TIMEOUT(rig.form->logText().endsWith(lossLine), 10000);
        QVERIFY(rig.form->logText().contains(QStringLiteral("\r\nset settings")));
        QVERIFY(!rig.form->logText().contains(QStringLiteral("Restarting...")));
        QCOMPARE(rig.form->logText().count(QStringLiteral("stopped working")), 1);
        QVERIFY(!rig.form->Timer4->isActive());
        QVERIFY(!rig.form->MSComm1->PortOpen());
        QCOMPARE(rig.form->status(), QStringLiteral("disconnected"));
        QCOMPARE(rig.form->cmdOpenPort->text(), QStringLiteral("Connect"));
        QVERIFY(rig.connectControlsEnabled());
        QVERIFY(rig.settingButtonsDisabled());
        const QByteArrayList sent = rig.sim.commands();
        QVERIFY(!sent.contains("RESET"));
    }
};

QTEST_MAIN(LinkStaysUpTest)
#include "tst_linkstaysup.moc"
