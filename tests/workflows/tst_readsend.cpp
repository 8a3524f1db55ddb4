#include "PtyPair.h"
#include "WindowRig.h"

#include "protocol/ConverterTimings.h"
#include "protocol/Encoders.h"
#include "protocol/Frames.h"
#include "protocol/SettingsTable.h"
#include "serial/MSComm.h"
#include "workflows/Connection.h"
#include "workflows/MainWindow.h"

#include <QElapsedTimer>

// Read fills the form from the converter; Send writes the form, frame by frame.
class ReadSendTest : public QObject
{
    Q_OBJECT
private slots:
    void readFillsEveryField()
    {
        WindowRig rig;
        QVERIFY(rig.start({"--ip", "10.1.2.3", "--gateway", "10.1.2.1", "--mask", "255.255.0.0", "--mac",
                           "02-00-00-12-34-56", "--local-port", "8081", "--protocol", "UDP", "--reset-time", "60",
                           "--server-ip", "10.1.2.100", "--server-port", "8082", "--client-mode"}));
        rig.clickConnect();
        QVERIFY(rig.form->connected);
        rig.form->cmdRead->setFocus();

        rig.form->cmdRead->click();
        QVERIFY(rig.settingButtonsDisabled());
        QVERIFY(!rig.form->cmdOpenPort->isEnabled());
        QVERIFY(rig.form->focusWidget() != rig.form->cmdRead);
        QTRY_VERIFY_WITH_TIMEOUT(rig.form->logText().endsWith(QStringLiteral("\r\nread settings done.")), 10000);
        // The keyboard is back where the operator left it.
        QCOMPARE(rig.form->focusWidget(), rig.form->cmdRead);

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
        QCOMPARE(rig.form->ProgressBar1->value(), 0);
        QVERIFY(rig.settingButtonsEnabled());
        QVERIFY(rig.connectControlsEnabled());
        QCOMPARE(rig.sim.commands(), (QByteArrayList{"CONNECT", "IPCONFIG"}));

        // After a Read, Send says nothing of where its values come from.
        rig.form->cmdSetAll->click();
        QVERIFY2(rig.form->logText().endsWith(QStringLiteral("\r\nread settings done.\r\nset settings\r\nRestarting...")),
                 qPrintable(rig.form->logText()));
    }

    // The converter changes between two Reads: the later report wins.
    void readTwiceShowsTheLaterValues()
    {
        WindowRig rig;
        QVERIFY(rig.start({"--ip", "10.1.2.3"}));
        rig.clickConnect();
        rig.form->cmdRead->click();
        QTRY_VERIFY_WITH_TIMEOUT(rig.form->logText().endsWith(QStringLiteral("done.")), 10000);
        QCOMPARE(rig.form->mcuIP->text(), QStringLiteral("10.1.2.3"));

        rig.form->MSComm1->Output(protocol::ConverterIpFrame(QStringLiteral("10.9.8.7")).frame);
        QVERIFY(rig.sim.waitForFrames(3));
        // Its "OK" reply must be read as a chunk of its own: one that also held the next
        // report would be dropped whole.
        QTest::qWait(800);
        rig.form->mcuIP->setText(QStringLiteral("typed over"));
        rig.form->cmdRead->click();
        QTRY_COMPARE_WITH_TIMEOUT(rig.form->logText().count(QStringLiteral("read settings done.")), 2, 10000);
        QCOMPARE(rig.form->mcuIP->text(), QStringLiteral("10.9.8.7"));
    }

    // A report that carries "OK" is dropped whole: Read then changes nothing. Not paced: the
    // report must reach the receive handler as one chunk; on a paced line its first lines come
    // in a chunk of their own, without the "OK", and are kept.
    void reportWithOkIsDropped()
    {
        WindowRig rig;
        QVERIFY(rig.start({"--pace-ms", "0", "--ip", "10.1.2.3", "--ok-in-report"}));
        rig.clickConnect();
        rig.form->cmdRead->click();
        QTRY_VERIFY_WITH_TIMEOUT(rig.form->logText().endsWith(QStringLiteral("\r\nno answer to Read.")), 10000);
        QCOMPARE(rig.form->mcuIP->text(), QStringLiteral("192.168.1.3"));
    }

    // A first Read is answered, the operator types over the address, and the second Read
    // gets the row's answer. Only new report text may change the form.
    void secondReadKeepsEditsWithoutNewText_data()
    {
        QTest::addColumn<QByteArray>("answer"); // empty: none
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("logEnd");
        QTest::newRow("no answer") << QByteArray() << 0 << "1.1.1.1" << "\r\nno answer to Read.";
        QTest::newRow("late answer") << QByteArray("IP : 10.2.2.2\r\n") << 600 << "10.2.2.2"
                                     << "\r\nread settings done.";
        QTest::newRow("answer with OK") << QByteArray("IP : 10.3.3.3\r\nOK\r\n") << 0 << "1.1.1.1"
                                        << "\r\nno answer to Read.";
    }
    void secondReadKeepsEditsWithoutNewText()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, delayMs);
        QFETCH(QString, ip);
        QFETCH(QString, logEnd);
        DeviceDir devices;
        PtyPair converter;
        QVERIFY(converter.isValid());
        QVERIFY(converter.linkAs(devices.comPath(1)));
        const std::unique_ptr<Form1> window = MakeMainWindow();
        Form1 &form = *window;
        form.Show();
        // Connected as the receive handler leaves it.
        OpenSelectedPort(form);
        QVERIFY(form.MSComm1->PortOpen());
        form.connected = true;
        form.EnableSettingButtons();
        const QByteArray ipconfig = protocol::IpconfigFrame();

        form.cmdRead->click();
        QCOMPARE(converter.readAtLeast(int(ipconfig.size()), 5000), ipconfig);
        QVERIFY(converter.write("IP : 10.9.9.9\r\n"));
        QTRY_VERIFY_WITH_TIMEOUT(form.logText().endsWith(QStringLiteral("\r\nread settings done.")), 10000);
        QCOMPARE(form.mcuIP->text(), QStringLiteral("10.9.9.9"));

        form.mcuIP->setText(QStringLiteral("1.1.1.1"));
        const QString logBefore = form.logText();
        form.cmdRead->click();
        QCOMPARE(converter.readAtLeast(int(ipconfig.size()), 5000), ipconfig);
        if (!answer.isEmpty()) {
            QTest::qWait(delayMs);
            QVERIFY(converter.write(answer));
        }
        QTRY_VERIFY_WITH_TIMEOUT(form.logText().size() > logBefore.size(), 10000);
        QCOMPARE(form.logText(), logBefore + logEnd);
        QCOMPARE(form.mcuIP->text(), ip);
        QVERIFY(form.cmdRead->isEnabled() && form.cmdSetAll->isEnabled());
        QVERIFY(form.cmdOpenPort->isEnabled() && form.com->isEnabled());
        QCOMPARE(form.ProgressBar1->value(), 0);
    }

    // The factory texts go out as twelve exact frames, in order, then RESET. How far apart the
    // simulator sees them is a figure of bench_workflows: it stamps a frame when it gets to
    // read it, which on a busy machine can be tens of milliseconds after the write.
    void sendWritesEveryFrameInOrder()
    {
        WindowRig rig;
        QVERIFY(rig.start());
        rig.clickConnect();
        QElapsedTimer sending;
        sending.start();
        rig.form->cmdSetAll->click(); // returns once RESET is written
        // Send sleeps after each setting frame, on the thread that writes them; a sleep never
        // ends early, so this holds however busy the machine is.
        QVERIFY(sending.elapsed() >= qint64(protocol::WritableSettings().size()) * pauseAfterFrameMs);

        QCOMPARE(rig.form->status(), QStringLiteral("restart"));
        // No Read before: the log says where the values come from.
        QVERIFY(rig.form->logText().endsWith(
            QStringLiteral("connect ok\r\nNo Read on this connection: all twelve settings are sent from the form, not "
                           "from the converter.\r\nset settings\r\nRestarting...")));
        QVERIFY(rig.form->Timer4->isActive());
        QVERIFY(rig.settingButtonsDisabled());
        QVERIFY(!rig.form->cmdOpenPort->isEnabled());
        QVERIFY(rig.boxes.shown().isEmpty());
        QVERIFY(rig.sim.waitForFrames(14));

        const QList<SimFrame> frames = rig.sim.frames();
        const QList<QPair<QByteArray, QByteArray>> expected = {
            {"CONNECT", ""},
            {"SETLIP", "c0a80103"},
            {"SETGATE", "c0a80100"},
            {"SETZYM", "ffffff00"},
            {"SETLPORTA", "1f90"},
            {"SETPRO", "01"},
            {"SETMAC", "121102232808"},
            {"COMBTL", "03"},
            {"COMJY", "00"},
            {"RSTTIME", "10e0"},
            {"SETSIPA", "c0a80108"},
            {"SETSPORTA", "1f90"},
            {"USESVRA", "00"},
            {"RESET", ""},
        };
        QCOMPARE(frames.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(frames.at(i).command, expected.at(i).first);
            QCOMPARE(frames.at(i).payload.toHex(), expected.at(i).second);
        }
    }

    // A refused field: its message, its frame missing, the rest and RESET still sent.
    void sendWithRefusedFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("missing");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("server IP empty") << "ServerIP" << "" << "Enter the IP address" << QByteArray("SETSIPA")
                                         << "\r\nServer IP not sent: ";
        QTest::newRow("reset time 65536") << "RstTime" << "65536"
                                          << "Reset interval can not be greater than 65535 minutes"
                                          << QByteArray("RSTTIME") << "\r\nReset Time not sent: 65536";
        QTest::newRow("MAC empty") << "mcuMAC" << "" << "Enter the converter MAC" << QByteArray("SETMAC")
                                   << "\r\nConverter MAC not sent: ";
        QTest::newRow("converter IP typo") << "mcuIP" << "192.168.1.300" << "Enter the correct converter IP"
                                           << QByteArray("SETLIP") << "\r\nConverter IP not sent: 192.168.1.300";
    }
    void sendWithRefusedFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QByteArray, missing);
        QFETCH(QString, logLine);
        WindowRig rig;
        QVERIFY(rig.start());
        rig.clickConnect();
        rig.form->findChild<QLineEdit *>(field)->setText(text);

        rig.form->cmdSetAll->click();

        QCOMPARE(rig.boxes.texts(), QStringList{message});
        QCOMPARE(rig.boxes.shown().first().buttons, MessageBox::OkOnly);
        // The log names what was left out, between "set settings" and "Restarting...".
        const QString log = rig.form->logText();
        const QString sendLog = log.mid(log.indexOf(QStringLiteral("\r\nset settings")));
        QVERIFY2(sendLog.contains(logLine + QStringLiteral("\r\n")) && sendLog.endsWith(QStringLiteral("\r\nRestarting...")),
                 qPrintable(sendLog));
        QCOMPARE(log.count(QStringLiteral(" not sent: ")), 1);
        QVERIFY(rig.sim.waitForFrames(13));
        QByteArrayList expected = {"CONNECT", "SETLIP", "SETGATE", "SETZYM", "SETLPORTA", "SETPRO", "SETMAC",
                                   "COMBTL", "COMJY", "RSTTIME", "SETSIPA", "SETSPORTA", "USESVRA", "RESET"};
        expected.removeOne(missing);
        QCOMPARE(rig.sim.commands(), expected);
        QVERIFY(rig.form->Timer4->isActive());
    }
};

QTEST_MAIN(ReadSendTest)
#include "tst_readsend.moc"
