/*
 * Checks that the window's settings files and the command-line tool started by RunCtl agree in
 * both directions. A file saved from the window and written by the tool yields the same frames as
 * the window's Send. A JSON backup read by the tool opens into every field and saves back to the
 * same keys and JSON types. A rejected file leaves the form and the log as they were and raises
 * one message box. Values Send would refuse still load, and Ctrl+S, Ctrl+O and drops reach the
 * same save and open paths.
 */
#include "../ctl/CtlRun.h"
#include "WindowRig.h"

#include "app/FileDialog.h"
#include "app/SettingsFile.h"
#include "workflows/MainWindow.h"

#include <QDropEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace {

QByteArray ReadAll(const QString &path)
{
    // A file that cannot be opened reads as an empty array, so the comparison that uses it fails
    // instead of the helper.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString &path, const QByteArray &bytes)
{
    // A short write counts as failure, so a test never goes on with a truncated file.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The twelve setting frames and RESET that a Send wrote, after the handshake's CONNECTs.
WireFrames SendFrames(const QList<SimFrame> &frames)
{
    WireFrames sent;
    for (const SimFrame &frame : frames) {
        // Each handshake frame throws away what came before it, so only the frames after the last
        // CONNECT or IPCONFIG are kept. Stopping at RESET keeps a later reconnect out. For
        // example, CONNECT, twelve settings, RESET, CONNECT gives 13 frames.
        if (frame.command == "CONNECT" || frame.command == "IPCONFIG") {
            sent.clear();
            continue;
        }
        sent.append({frame.command, frame.payload});
        if (frame.command == "RESET")
            break;
    }
    return sent;
}

// Every setting away from its factory value.
void EditEveryField(Form1 &form)
{
    // The speed and parity combo boxes are not touched, so COMBTL and COMJY carry the form's
    // starting choices.
    form.mcuIP->setText(QStringLiteral("10.0.0.17"));
    form.GateIP->setText(QStringLiteral("10.0.0.1"));
    form.mcuZWYM->setText(QStringLiteral("255.255.0.0"));
    form.LocalPort->setText(QStringLiteral("9001"));
    form.protocal->setCurrentText(QStringLiteral("UDP"));
    form.mcuMAC->setText(QStringLiteral("02-00-00-12-34-56"));
    form.RstTime->setText(QStringLiteral("60"));
    form.ServerIP->setText(QStringLiteral("10.0.0.100"));
    form.ServerPort->setText(QStringLiteral("9002"));
    form.EnableServer->setChecked(true);
}

QJsonObject JsonObjectOf(const QByteArray &bytes)
{
    // Text that is not valid JSON gives a null document, whose object() is empty, so a bad file
    // compares as {} rather than failing here.
    return QJsonDocument::fromJson(bytes).object();
}

} // namespace

// Settings files: the window writes and reads what vx3915-ctl reads and writes.
class SettingsFileTest : public QObject
{
    Q_OBJECT
private slots:
    // Window → file → vx3915-ctl write: the converter gets the very frames the window's Send
    // writes for the same form.
    void savedFileWritesWhatSendWrites()
    {
        WindowRig rig;
        QVERIFY(rig.start());
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("unit.json"));
        EditEveryField(*rig.form);
        // Saving happens before Connect, so the file holds the edited form and not anything read
        // from the converter.
        QVERIFY(SaveSettingsFile(*rig.form, path));
        QVERIFY(rig.boxes.shown().isEmpty());

        rig.clickConnect();
        rig.form->cmdSetAll->click();
        QVERIFY(rig.sim.waitForFrames(14));
        const WireFrames fromWindow = SendFrames(rig.sim.frames());
        // 14 frames are the handshake CONNECT, twelve settings and RESET; SendFrames drops the
        // CONNECT, leaving 13.
        QCOMPARE(fromWindow.size(), 13);

        // A second simulator on COM2 gives the tool its own converter, whose frame list holds only
        // the tool's handshake and write.
        SimConverter other;
        QVERIFY2(other.startAsCom(rig.devices, 2), qPrintable(other.errorString()));
        const CtlRun run = RunCtl({"write", "--port", "COM2", path, "--no-verify"});
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
        // SentSettings cuts the tool's frames the same way, so the two lists compare frame by
        // frame, with command and payload.
        QCOMPARE(SentSettings(other.frames()), fromWindow);
    }

    // vx3915-ctl read --json → file → window: every field as the converter has it, and saved
    // again, the same keys with the same JSON types.
    void ctlBackupOpensIntoTheForm()
    {
        WindowRig rig;
        QVERIFY(rig.start({"--ip", "10.1.2.3", "--gateway", "10.1.2.1", "--mask", "255.255.0.0", "--mac",
                           "02-00-00-12-34-56", "--local-port", "8081", "--protocol", "UDP", "--reset-time", "60",
                           "--server-ip", "10.1.2.100", "--server-port", "8082", "--client-mode", "--speed", "57600",
                           "--parity", "Even"}));
        // The rig's simulator on COM1 was started with the non-factory values above, so every
        // field in the backup differs from the form's defaults.
        const CtlRun backup = RunCtl({"read", "--port", "COM1", "--json"});
        QVERIFY2(backup.finished && backup.exitCode == 0, qPrintable(backup.err));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("backup.json"));
        QVERIFY(WriteAll(path, backup.out));

        QVERIFY(OpenSettingsFile(*rig.form, path));
        QVERIFY(rig.boxes.shown().isEmpty());
        QCOMPARE(rig.form->mcuIP->text(), QStringLiteral("10.1.2.3"));
        QCOMPARE(rig.form->GateIP->text(), QStringLiteral("10.1.2.1"));
        QCOMPARE(rig.form->mcuZWYM->text(), QStringLiteral("255.255.0.0"));
        QCOMPARE(rig.form->mcuMAC->text(), QStringLiteral("02-00-00-12-34-56"));
        QCOMPARE(rig.form->LocalPort->text(), QStringLiteral("8081"));
        QCOMPARE(rig.form->protocal->currentText(), QStringLiteral("UDP"));
        QCOMPARE(rig.form->UserBtl->currentText(), QStringLiteral("57600"));
        QCOMPARE(rig.form->JiaoYan->currentText(), QStringLiteral("Even"));
        QCOMPARE(rig.form->RstTime->text(), QStringLiteral("60"));
        QCOMPARE(rig.form->ServerIP->text(), QStringLiteral("10.1.2.100"));
        QCOMPARE(rig.form->ServerPort->text(), QStringLiteral("8082"));
        QVERIFY(rig.form->EnableServer->isChecked());
        // Opening sent nothing and touched neither the link nor the log.
        QVERIFY(!rig.form->MSComm1->PortOpen());
        // Bps is the host link's own speed: the file moved UserBtl to 57600 but left the open
        // link's setting at 9600.
        QCOMPARE(rig.form->Bps->currentText(), QStringLiteral("9600"));

        const QString again = folder.filePath(QStringLiteral("again.json"));
        QVERIFY(SaveSettingsFile(*rig.form, again));
        QJsonObject expected = JsonObjectOf(backup.out);
        // These keys come only from a read and are not saved by the window. With them removed, the
        // twelve writable keys remain. QJsonObject equality also compares JSON types, so "8081"
        // would not match 8081.
        for (const char *readOnly : {"device_id", "debug", "server_ip2"})
            expected.remove(QLatin1String(readOnly));
        QCOMPARE(expected.size(), 12);
        QCOMPARE(JsonObjectOf(ReadAll(again)), expected);
    }

    // A file that cannot be taken whole changes nothing, and one box lists every problem.
    void badFileChangesNothing_data()
    {
        // Each row gives the file's content, or one of two markers for cases with no regular file.
        QTest::addColumn<QByteArray>("content"); // "<dir>" or "<none>": no file of that kind
        QTest::addColumn<QStringList>("problems");
        QTest::newRow("not JSON") << QByteArray("{\"converter_ip\": ") << QStringList{"it is not JSON"};
        QTest::newRow("not an object") << QByteArray("[1, 2]") << QStringList{"no JSON object"};
        QTest::newRow("unknown key and wrong types together")
            << QByteArray(R"({"converter_ip": "10.0.0.1", "colour": "red", "local_port": "80", "client_mode": 1})")
            << QStringList{"unknown key \"colour\"", "local_port: expected a number",
                           "client_mode: expected true or false"};
        QTest::newRow("a key twice")
            << QByteArray(R"({"local_port": 1, "gateway": "10.0.0.1", "local_port": 2})")
            << QStringList{"the key \"local_port\" is given more than once"};
        // Shown escaped: neither may hide or turn around the message.
        QTest::newRow("a NUL inside a value")
            << QByteArray(R"({"converter_ip": "10.0.0.1\u0000"})")
            << QStringList{R"(converter_ip: a control character in "10.0.0.1\x00")"};
        QTest::newRow("a right-to-left override in a key")
            << QByteArray(R"({"\u202elocal_port": 1})") << QStringList{R"(unknown key "\u202elocal_port")"};
        QTest::newRow("no such file") << QByteArray("<none>") << QStringList{"does not exist"};
        QTest::newRow("a folder") << QByteArray("<dir>") << QStringList{"not a regular file"};
    }
    void badFileChangesNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, problems);
        DeviceDir devices;
        MessageBoxDouble boxes;
        Form1 form;
        form.Show();
        QTemporaryDir folder;
        QString path = folder.filePath(QStringLiteral("settings.json"));
        if (content == "<dir>")
            path = folder.path();
        else if (content != "<none>")
            QVERIFY(WriteAll(path, content));
        const QString log = form.logText();

        QVERIFY(!OpenSettingsFile(form, path));

        QCOMPARE(boxes.shown().size(), 1);
        const QString text = boxes.texts().constFirst();
        for (const QString &problem : problems)
            QVERIFY2(text.contains(problem), qPrintable(text));
        // The box must show the NUL and the U+202E override escaped, never as the raw characters.
        QVERIFY(!text.contains(QChar(0x202E)) && !text.contains(QChar(0)));
        // Each problem adds one newline to the box, so the count must match the row's list: three
        // for the mixed row, one for the others.
        QCOMPARE(text.count(QLatin1Char('\n')), problems.size());
        QCOMPARE(form.mcuIP->text(), QStringLiteral("192.168.1.3"));
        QCOMPARE(form.LocalPort->text(), QStringLiteral("8080"));
        QCOMPARE(form.logText(), log);
    }

    // What Send would refuse loads as text, as if typed; read-only keys are passed over.
    void valuesSendWouldRefuseLoadAsText()
    {
        DeviceDir devices;
        MessageBoxDouble boxes;
        Form1 form;
        form.Show();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("odd.json"));
        // 300 is not a valid octet and 70000 is above 65535, yet both load as text; device_id is
        // read-only and is passed over.
        QVERIFY(WriteAll(path, R"({"converter_ip": "10.0.0.300", "local_port": 70000, "device_id": "VX1"})"));
        QVERIFY(OpenSettingsFile(form, path));
        QVERIFY(boxes.shown().isEmpty());
        QCOMPARE(form.mcuIP->text(), QStringLiteral("10.0.0.300"));
        QCOMPARE(form.LocalPort->text(), QStringLiteral("70000"));
        // The file has no gateway key, so GateIP keeps its factory value: absent keys leave fields
        // unchanged.
        QCOMPARE(form.GateIP->text(), QStringLiteral("192.168.1.0"));
        QVERIFY2(form.logText().endsWith(QStringLiteral("\r\nSettings opened from %1 (not sent)").arg(path)),
                 qPrintable(form.logText()));
    }

    // Ctrl+S and Ctrl+O ask for a file through the dialogs; a .json file dropped on a field
    // opens instead of becoming the field's text.
    void shortcutsAndDrop()
    {
        DeviceDir devices;
        MessageBoxDouble boxes;
        const std::unique_ptr<Form1> window = MakeMainWindow();
        Form1 &form = *window;
        form.Show();
        // The key clicks reach the window's shortcuts only once the window is active.
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("bench.json"));
        QList<FileDialog::Purpose> asked;
        // The handler stands in for both dialogs: it records the purpose asked for and returns the
        // same path, so nothing waits on the operator.
        FileDialog::setHandler([&](FileDialog::Purpose purpose, const QString &) {
            asked << purpose;
            return path;
        });
        form.mcuIP->setText(QStringLiteral("10.9.9.9"));
        form.mcuIP->setFocus();
        QTest::keyClick(form.mcuIP, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(JsonObjectOf(ReadAll(path)).value(QStringLiteral("converter_ip")) == QStringLiteral("10.9.9.9"));

        form.mcuIP->setText(QStringLiteral("1.1.1.1"));
        QTest::keyClick(form.mcuIP, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(form.mcuIP->text(), QStringLiteral("10.9.9.9"));
        QCOMPARE(asked, (QList<FileDialog::Purpose>{FileDialog::Save, FileDialog::Open}));
        // The dialog remembers the folder of the last chosen file, not the file itself.
        QCOMPARE(FileDialog::LastFolder(), folder.path());
        // The handler is removed before the locals it captures by reference go out of scope.
        FileDialog::setHandler({});

        form.mcuIP->setText(QStringLiteral("1.1.1.1"));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = form.mcuIP->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.mcuIP, &enter);
        // The drop is sent only after the field has accepted the drag enter.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.mcuIP, &drop);
        // The field gets the file's converter IP, not the dropped file's path as text.
        QCOMPARE(form.mcuIP->text(), QStringLiteral("10.9.9.9"));
        QVERIFY(boxes.shown().isEmpty());
    }
};

QTEST_MAIN(SettingsFileTest)
#include "tst_settingsfile.moc"
