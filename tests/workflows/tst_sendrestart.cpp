#include "WindowRig.h"

// Send through the restart wait: the converter comes back at its new serial settings, and
// only a real answer there reads as "connected".
class SendRestartTest : public QObject
{
    Q_OBJECT
private slots:
    void restartAtTheSameSettings()
    {
        WindowRig rig;
        QVERIFY(rig.start());
        rig.clickConnect();
        rig.form->cmdSetAll->setFocus();
        rig.form->cmdSetAll->click();
        QVERIFY(rig.form->Timer4->isActive());
        QVERIFY(rig.form->focusWidget() != rig.form->cmdSetAll);

        QTRY_VERIFY_WITH_TIMEOUT(!rig.form->Timer4->isActive(), 40000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.form->status(), QStringLiteral("connected"), 5000);
        // Send has ended: the keyboard is back on its button.
        QTRY_COMPARE_WITH_TIMEOUT(rig.form->focusWidget(), rig.form->cmdSetAll, 5000);
        QCOMPARE(rig.form->cmdOpenPort->text(), QStringLiteral("Disconnect"));
        QCOMPARE(rig.form->ProgressBar1->value(), 0);
        QVERIFY(rig.connectControlsEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(rig.settingButtonsEnabled(), 5000);
        QCOMPARE(rig.sim.commands().last(), QByteArray("CONNECT"));
    }

    // The converter moves to 57600: the host link follows, and the handshake after the
    // restart reaches it there.
    void restartAtANewSpeed()
    {
        WindowRig rig;
        QVERIFY(rig.start());
        rig.clickConnect();
        rig.form->UserBtl->setCurrentIndex(7);
        rig.form->JiaoYan->setCurrentIndex(1);
        rig.form->cmdSetAll->click();
        QCOMPARE(rig.form->Bps->currentText(), QStringLiteral("57600"));
        QCOMPARE(rig.form->Parity->currentText(), QStringLiteral("Even"));

        QTRY_VERIFY_WITH_TIMEOUT(!rig.form->Timer4->isActive(), 40000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.form->status(), QStringLiteral("connected"), 5000);
        QCOMPARE(rig.form->cmdOpenPort->text(), QStringLiteral("Disconnect"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.settingButtonsEnabled(), 5000);
        const SimFrame last = rig.sim.frames().last();
        QCOMPARE(last.command, QByteArray("CONNECT"));
        QCOMPARE(last.speed, 57600u);
        QCOMPARE(last.parity, QStringLiteral("Even"));
        QCOMPARE(last.outcome, QStringLiteral("understood"));
    }

    // A converter that never comes back is not reported as connected.
    void restartNeverComesBack()
    {
        WindowRig rig;
        QVERIFY(rig.start({"--never-restart"}));
        rig.clickConnect();
        rig.form->cmdSetAll->click();

        QTRY_VERIFY_WITH_TIMEOUT(!rig.form->Timer4->isActive(), 40000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.form->status(), QStringLiteral("converter connection fails"), 5000);
        QCOMPARE(rig.form->cmdOpenPort->text(), QStringLiteral("Connect"));
        QVERIFY(!rig.form->connected);
        QVERIFY(rig.settingButtonsDisabled());
        QVERIFY(rig.connectControlsEnabled());
        QVERIFY(rig.form->MSComm1->PortOpen());
        QCOMPARE(rig.sim.commands().last(), QByteArray("CONNECT"));
    }
};

QTEST_MAIN(SendRestartTest)
#include "tst_sendrestart.moc"
