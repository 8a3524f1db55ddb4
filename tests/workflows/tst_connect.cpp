#include "PtyPair.h"
#include "WindowRig.h"

#include "workflows/Connection.h"
#include "workflows/MainWindow.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>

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
        // The port and settings tried, then the reply to the one CONNECT on a line of its own;
        // no attempt lines.
        QCOMPARE(rig.form->logText(), before + QStringLiteral("\r\nCOM1 9600 None\r\nconnect ok"));
        QCOMPARE(rig.sim.commands(), (QByteArrayList{"CONNECT"}));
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
        // Its link gone, the port leaves the list, which leaves nothing to connect to.
        QTRY_COMPARE_WITH_TIMEOUT(rig.form->com->count(), 0, 5000);
        QVERIFY(!rig.form->cmdOpenPort->isEnabled());
        QTest::qWait(500); // a repeating report would show up here
        const QString added = rig.form->logText().mid(log.size());
        QVERIFY2(added.startsWith(QStringLiteral("\r\nCOM1 (")) && added.count(QStringLiteral("\r\n")) == 2
                     && added.endsWith(QStringLiteral("\r\nCOM1 disappeared.")),
                 qPrintable(added));

        QVERIFY(rig.sim.startAsCom(rig.devices, 1));
        QTRY_VERIFY_WITH_TIMEOUT(rig.connectControlsEnabled(), 5000);
        rig.clickConnect();
        QCOMPARE(rig.form->status(), QStringLiteral("connected"));
        QCOMPARE(rig.form->cmdOpenPort->text(), QStringLiteral("Disconnect"));
    }

    // A reply that came in while the link was open but unanswered does not count for the next
    // Connect: its handshake waits for answers to its own CONNECTs.
    void connectWhenAlreadyConnected()
    {
        WindowRig rig;
        QVERIFY(rig.start());
        rig.form->connected = true;
        rig.clickConnect();
        QCOMPARE(rig.form->status(), QStringLiteral("connected"));
        QCOMPARE(rig.form->cmdOpenPort->text(), QStringLiteral("Disconnect"));
        QVERIFY(!rig.form->logText().contains(QStringLiteral("Try")));
        QCOMPARE(rig.sim.commands(), (QByteArrayList{"CONNECT"}));
    }

    // A port that cannot be opened cannot answer at any speed: its reason, the failure status
    // and the end of Connect, without a single attempt.
    void openFailureEndsConnectAtOnce_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("reason");
        QTest::newRow("device gone") << "gone" << "is not there";
        QTest::newRow("locked by another program") << "locked" << "is busy";
    }
    void openFailureEndsConnectAtOnce()
    {
        QFETCH(QString, cause);
        QFETCH(QString, reason);
        DeviceDir devices;
        PtyPair converter;
        QVERIFY(converter.isValid());
        QVERIFY(converter.linkAs(devices.comPath(1)));
        const std::unique_ptr<Form1> window = MakeMainWindow();
        Form1 &form = *window;
        form.Show();
        QCOMPARE(form.com->count(), 1);
        QSerialPort other;
        if (cause == QLatin1String("gone")) {
            QVERIFY(QFile::remove(devices.comPath(1)));
            QVERIFY(QFile::link(devices.path() + "/unplugged", devices.comPath(1)));
        } else {
            other.setPortName(converter.slavePath());
            QVERIFY(other.open(QIODevice::ReadWrite));
        }
        const QString before = form.logText();

        QElapsedTimer clock;
        clock.start();
        form.cmdOpenPort->click();
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));

        const QString added = form.logText().mid(before.size());
        QVERIFY2(added.startsWith(QStringLiteral("\r\nCOM1 9600 None\r\nCOM1")) && added.contains(reason)
                     && added.count(QStringLiteral("\r\n")) == 2,
                 qPrintable(added));
        QCOMPARE(form.status(), QStringLiteral("converter connection fails"));
        QCOMPARE(form.cmdOpenPort->text(), QStringLiteral("Connect"));
        QVERIFY(form.cmdOpenPort->isEnabled() && form.com->isEnabled());
        QVERIFY(!form.MSComm1->PortOpen());
        QCOMPARE(converter.readFor(300), QByteArray());
    }

    // A second click while the first handshake waits finds the button disabled: one Connect,
    // one default attempt and one detection.
    void doubleClickMakesOneConnect()
    {
        WindowRig rig;
        QVERIFY(rig.start({"--speed", "1200"}));
        const QString before = rig.form->logText();
        bool secondClickTried = false;
        QTimer::singleShot(0, rig.form.get(), [&] {
            secondClickTried = true;
            QVERIFY(!rig.form->cmdOpenPort->isEnabled());
            QVERIFY(!rig.form->com->isEnabled());
            QTest::mouseClick(rig.form->cmdOpenPort, Qt::LeftButton);
        });

        rig.clickConnect();

        QVERIFY(secondClickTried);
        QCOMPARE(rig.form->logText(), before
                                          + QStringLiteral("\r\nCOM1 9600 None\r\nTry default serial : \r\nCOM1 9600 None failed."
                                                           "\r\nTry: COM1 1200 None\r\nconnect ok\r\nconnect ok"));
        QCOMPARE(rig.form->status(), QStringLiteral("connected"));
        QVERIFY(rig.connectControlsEnabled());
        QTest::qWait(300);
        QCOMPARE(rig.sim.commands(), (QByteArrayList{"CONNECT", "CONNECT", "CONNECT"}));
    }
};

QTEST_MAIN(ConnectTest)
#include "tst_connect.moc"
