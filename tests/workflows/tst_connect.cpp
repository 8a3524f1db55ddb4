#include "WindowRig.h"

#include "workflows/HostPort.h"

// Connect at the default, disconnect, port choices and a device that goes away.
class ConnectTest : public QObject
{
    Q_OBJECT
private slots:
    void connectAtDefaultSettings()
    {
        WindowRig rig;
        QVERIFY(rig.start());
        const QString before = rig.form->logText();
        rig.clickConnect();

        QCOMPARE(rig.form->status(), QStringLiteral("connected"));
        QCOMPARE(rig.form->cmdOpenPort->text(), QStringLiteral("Disconnect"));
        QVERIFY(rig.form->connected);
        QVERIFY(rig.settingButtonsEnabled());
        QVERIFY(rig.connectControlsEnabled());
        // Only the reply, appended as received.
        QCOMPARE(rig.form->logText(), before + QStringLiteral("connect ok"));
        QCOMPARE(rig.sim.commands(), QByteArrayList{"CONNECT"});
        QCOMPARE(rig.sim.frames().first().speed, 9600u);
        QCOMPARE(rig.sim.frames().first().parity, QStringLiteral("None"));
    }

    void disconnectWhileConnected()
    {
        WindowRig rig;
        QVERIFY(rig.start());
        rig.clickConnect();
        QVERIFY(rig.form->connected);

        rig.form->cmdOpenPort->click();
        QVERIFY(!rig.form->MSComm1->PortOpen());
        QVERIFY(!rig.form->connected);
        QCOMPARE(rig.form->cmdOpenPort->text(), QStringLiteral("Connect"));
        QCOMPARE(rig.form->status(), QStringLiteral("disconnected"));
        QVERIFY(rig.form->logText().endsWith(QStringLiteral("connect ok\r\nPort disconnected.")));
        QVERIFY(rig.settingButtonsDisabled());

        // And Connect works again.
        rig.clickConnect();
        QCOMPARE(rig.form->status(), QStringLiteral("connected"));
    }

    // A choice in the port list: connected, open but unanswered, closed.
    void portChoice_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("connected") << "connected";
        QTest::newRow("open, unanswered") << "open";
        QTest::newRow("closed") << "closed";
    }
    void portChoice()
    {
        QFETCH(QString, state);
        WindowRig rig;
        QVERIFY(rig.start());
        if (state == QLatin1String("connected"))
            rig.clickConnect();
        else if (state == QLatin1String("open"))
            OpenSelectedPort(*rig.form);
        QCOMPARE(rig.form->MSComm1->PortOpen(), state != QLatin1String("closed"));
        const QString log = rig.form->logText();
        const QString status = rig.form->status();

        emit rig.form->com->activated(0);

        QVERIFY(!rig.form->MSComm1->PortOpen());
        QVERIFY(!rig.form->connected);
        QCOMPARE(rig.form->cmdOpenPort->text(), QStringLiteral("Connect"));
        if (state == QLatin1String("connected")) {
            QCOMPARE(rig.form->logText(), log + QStringLiteral("\r\nPort disconnected."));
            QCOMPARE(rig.form->status(), QStringLiteral("disconnected"));
            QVERIFY(rig.settingButtonsDisabled());
        } else {
            QCOMPARE(rig.form->logText(), log);
            QCOMPARE(rig.form->status(), status);
        }
    }

    // The adapter is pulled while connected, during a Read or during the restart wait: one
    // line in the log, the timed activity ends, the window is back at Connect, and Connect
    // works once the device is back.
    void deviceVanishes_data()
    {
        QTest::addColumn<QString>("during");
        QTest::newRow("connected") << "connected";
        QTest::newRow("read") << "read";
        QTest::newRow("restart wait") << "restart";
    }
    void deviceVanishes()
    {
        QFETCH(QString, during);
        WindowRig rig;
        QVERIFY(rig.start());
        rig.clickConnect();
        QVERIFY(rig.form->connected);
        if (during == QLatin1String("read"))
            rig.form->cmdRead->click();
        else if (during == QLatin1String("restart"))
            rig.form->cmdSetAll->click();
        const QString log = rig.form->logText();

        rig.sim.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.form->MSComm1->PortOpen(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.form->status(), QStringLiteral("disconnected"), 5000);
        QCOMPARE(rig.form->cmdOpenPort->text(), QStringLiteral("Connect"));
        QVERIFY(!rig.form->connected);
        QVERIFY(!rig.form->Timer4->isActive());
        QVERIFY(!rig.form->Timer5->isActive());
        QCOMPARE(rig.form->ProgressBar1->value(), 0);
        QVERIFY(rig.settingButtonsDisabled());
        QVERIFY(rig.connectControlsEnabled());
        QTest::qWait(500); // a repeating report would show up here
        const QString added = rig.form->logText().mid(log.size());
        QVERIFY2(added.startsWith(QStringLiteral("\r\nCOM1")) && added.count(QStringLiteral("\r\n")) == 1,
                 qPrintable(added));

        QVERIFY(rig.sim.startAsCom(rig.devices, 1));
        rig.clickConnect();
        QCOMPARE(rig.form->status(), QStringLiteral("connected"));
        QCOMPARE(rig.form->cmdOpenPort->text(), QStringLiteral("Disconnect"));
    }

    // A reply that came in while the link was open but unanswered: the next Connect ends after
    // one pass of its handshake, without detection.
    void connectWhenAlreadyConnected()
    {
        WindowRig rig;
        QVERIFY(rig.start());
        rig.form->connected = true;
        rig.clickConnect();
        QCOMPARE(rig.form->status(), QStringLiteral("connected"));
        QCOMPARE(rig.form->cmdOpenPort->text(), QStringLiteral("Disconnect"));
        QVERIFY(!rig.form->logText().contains(QStringLiteral("Try")));
    }
};

QTEST_MAIN(ConnectTest)
#include "tst_connect.moc"
