#include "LockPoller.h"
#include "PtyPair.h"
#include "WindowRig.h"

#include "protocol/Frames.h"
#include "protocol/Report.h"
#include "workflows/Connection.h"
#include "workflows/MainWindow.h"

#include <QProcess>

#include <thread>

// What comes from outside cannot exhaust or fool the window.
class HostileInputTest : public QObject
{
    Q_OBJECT
private slots:
    // A line that floods: what is kept for the report stays bounded, and the latest line for
    // each key still wins at the next Read.
    void floodKeepsTheReportBufferBounded()
    {
        DeviceDir devices;
        PtyPair converter;
        QVERIFY(converter.isValid());
        QVERIFY(converter.linkAs(devices.comPath(1)));
        const std::unique_ptr<Form1> window = MakeMainWindow();
        Form1 &form = *window;
        form.Show();
        OpenSelectedPort(form);
        QVERIFY(form.MSComm1->PortOpen());
        form.connected = true;
        form.EnableSettingButtons();

        QByteArray flood;
        for (int i = 0; flood.size() < 2 * 1024 * 1024; ++i)
            flood += "IP : 10.0." + QByteArray::number(i / 250 % 250) + '.' + QByteArray::number(i % 250) + "\r\n";
        flood += "IP : 10.9.9.9\r\n";
        std::thread writer([&] { converter.write(flood); });
        QTRY_VERIFY_WITH_TIMEOUT(form.reportBuffer.endsWith(QStringLiteral("IP : 10.9.9.9\r\n")), 60000);
        writer.join();
        QVERIFY2(form.reportBuffer.size() <= 64 * 1024, qPrintable(QString::number(form.reportBuffer.size())));
        QVERIFY(form.reportBuffer.startsWith(QStringLiteral("IP : ")));

        form.cmdRead->click();
        QCOMPARE(converter.readAtLeast(int(protocol::IpconfigFrame().size()), 5000), protocol::IpconfigFrame());
        QVERIFY(converter.write("GateIP: 10.9.9.1\r\n"));
        QTRY_VERIFY_WITH_TIMEOUT(form.logText().endsWith(QStringLiteral("\r\nread settings done.")), 10000);
        QCOMPARE(form.mcuIP->text(), QStringLiteral("10.9.9.9"));
        QCOMPARE(form.GateIP->text(), QStringLiteral("10.9.9.1"));
    }

    // Detection changes the line settings at every attempt; the lock is never let go.
    void detectionHoldsTheLock()
    {
        if (::access("/var/lock", W_OK) != 0)
            QSKIP("needs to write in /var/lock (CI runs as root)");
        WindowRig rig;
        QVERIFY(rig.start({"--speed", "1200", "--parity", "Odd"}));
        const LockPoller poller(rig.sim.slavePath());
        rig.clickConnect();
        QCOMPARE(poller.taken(), 0);
        QVERIFY(rig.form->connected);
        QCOMPARE(rig.form->Bps->currentText(), QStringLiteral("1200"));
        QCOMPARE(rig.form->Parity->currentText(), QStringLiteral("Odd"));
    }

    // Another program with the port open is named in the log; the window goes on.
    void portOpenElsewhereIsLogged()
    {
        WindowRig rig;
        QVERIFY(rig.start());
        QProcess holder;
        holder.setStandardInputFile(rig.sim.slavePath());
        holder.start("sleep", {"60"});
        QVERIFY(holder.waitForStarted());
        rig.clickConnect();
        QVERIFY2(rig.form->logText().contains(
                     QString("\r\nCOM1 is also open in sleep (process %1): its replies would be mixed with ours.")
                         .arg(holder.processId())),
                 qPrintable(rig.form->logText()));
        QVERIFY(rig.form->connected);
        holder.kill();
        holder.waitForFinished();
    }

    // A mask with a gap in its ones is refused like any other wrong value, and not sent.
    void sendRefusesAGappedMask()
    {
        WindowRig rig;
        QVERIFY(rig.start({"--restart-ms", "500"}));
        rig.clickConnect();
        QVERIFY(rig.form->connected);
        rig.form->mcuZWYM->setText(QStringLiteral("255.0.255.0"));
        rig.form->cmdSetAll->click();
        QCOMPARE(rig.boxes.texts(), QStringList{"Enter a subnet mask whose ones come first, such as 255.255.255.0"});
        QVERIFY(rig.sim.waitForFrames(1 + 11 + 1));
        QVERIFY(!rig.sim.commands().contains("SETZYM"));
    }
};

QTEST_MAIN(HostileInputTest)
#include "tst_hostileinput.moc"
