/*
 * Runs the converter simulator on a pseudo-terminal and talks to it through SimHost, checking what
 * the host receives and what the simulator logged. Each test starts a SimConverter with
 * command-line options, opens the host at some speed and parity, and sends command frames. It then
 * either waits for a known reply with readUntil or shows silence by collecting for SilenceMs. The
 * log from frames() and waitForFrames records, for each frame, its word, its payload, the speed
 * and parity seen, whether those settings came from the host's report, and the outcome. Timing
 * tests weigh the elapsed time against the line's bit rate.
 */
#include "SimConverter.h"
#include "SimHost.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Long enough for an answer that was going to come (the simulator answers within
// milliseconds when no delay is set); an absence can only be shown by waiting.
constexpr int SilenceMs = 600;

// Frames with no payload, built once and sent by many tests.
const QByteArray Connect = CommandFrame("CONNECT");
const QByteArray IpConfig = CommandFrame("IPCONFIG");

} // namespace

class TestSimConverter : public QObject
{
    Q_OBJECT

private slots:
    void answersOnlyAtItsOwnSpeedAndParity_data();
    void answersOnlyAtItsOwnSpeedAndParity();
    void findsItsSettingsAmongReopenedPorts();
    void withoutReportTellsOnlyOddFromTheRest_data();
    void withoutReportTellsOnlyOddFromTheRest();
    void reportsFactorySettings();
    void settingShowsInNextReport_data();
    void settingShowsInNextReport();
    void resetSilencesThenAnswersAtNewSerialSettings();
    void replacedUnitIsAbsentThenFactoryFresh();
    void frameLogKeepsExactBytes();
    void hardPeerOptions_data();
    void hardPeerOptions();
    void reportCanCarryOk();
    void repliesTakeTheirTimeOnTheLine_data();
    void repliesTakeTheirTimeOnTheLine();
    void stopsOnSignalAndRemovesItsLink();
};

void TestSimConverter::answersOnlyAtItsOwnSpeedAndParity_data()
{
    QTest::addColumn<QString>("simSpeed");
    QTest::addColumn<QString>("simParity");
    QTest::addColumn<int>("hostSpeed");
    QTest::addColumn<QSerialPort::Parity>("hostParity");
    QTest::addColumn<QString>("hostParityName");
    QTest::addColumn<bool>("answered");

    QTest::newRow("9600 None both") << "9600" << "None" << 9600 << QSerialPort::NoParity << "None" << true;
    QTest::newRow("host at 19200") << "9600" << "None" << 19200 << QSerialPort::NoParity << "None" << false;
    QTest::newRow("host Even, converter None") << "9600" << "None" << 9600 << QSerialPort::EvenParity << "Even" << false;
    QTest::newRow("host None, converter Even") << "9600" << "Even" << 9600 << QSerialPort::NoParity << "None" << false;
    QTest::newRow("host Even, converter Odd") << "9600" << "Odd" << 9600 << QSerialPort::EvenParity << "Even" << false;
    QTest::newRow("14400 Odd both") << "14400" << "Odd" << 14400 << QSerialPort::OddParity << "Odd" << true;
    QTest::newRow("115200 Even both") << "115200" << "Even" << 115200 << QSerialPort::EvenParity << "Even" << true;
}

void TestSimConverter::answersOnlyAtItsOwnSpeedAndParity()
{
    QFETCH(QString, simSpeed);
    QFETCH(QString, simParity);
    QFETCH(int, hostSpeed);
    QFETCH(QSerialPort::Parity, hostParity);
    QFETCH(QString, hostParityName);
    QFETCH(bool, answered);

    SimConverter sim;
    QVERIFY2(sim.start({"--speed", simSpeed, "--parity", simParity}), qPrintable(sim.errorString()));
    SimHost host;
    QVERIFY2(host.open(sim.slavePath(), hostSpeed, hostParity), qPrintable(host.errorString()));
    host.send(Connect);
    // An expected answer is awaited until it arrives; silence can only be shown by waiting
    // SilenceMs and finding nothing.
    const QByteArray reply = answered ? host.readUntil("connect ok") : host.collect(SilenceMs);
    QCOMPARE(reply, answered ? QByteArray("connect ok") : QByteArray());

    // A frame sent at the wrong settings is still logged, with the host's speed and parity, and
    // fromReport is set because the simulator learned those settings from the host's report.
    QVERIFY(sim.waitForFrames(1));
    const SimFrame frame = sim.frames().constFirst();
    QCOMPARE(frame.command, QByteArray("CONNECT"));
    QCOMPARE(frame.speed, unsigned(hostSpeed));
    QCOMPARE(frame.parity, hostParityName);
    QVERIFY(frame.fromReport);
    QCOMPARE(frame.outcome, answered ? QString("understood") : QString("mismatch"));
}

void TestSimConverter::findsItsSettingsAmongReopenedPorts()
{
    // As the utility's detection does: reopen the port for each combination in turn; every
    // close restores the old settings, every open sets new ones.
    SimConverter sim;
    QVERIFY2(sim.start({"--speed", "57600", "--parity", "Even"}), qPrintable(sim.errorString()));
    struct Attempt {
        int speed;
        QSerialPort::Parity parity;
        bool answered;
    };
    // The last attempt repeats an earlier match after two mismatches, so a mismatch must not stop
    // the simulator from answering later.
    const Attempt attempts[] = {
        {9600, QSerialPort::NoParity, false}, {57600, QSerialPort::NoParity, false},
        {57600, QSerialPort::EvenParity, true}, {57600, QSerialPort::OddParity, false},
        {57600, QSerialPort::EvenParity, true},
    };
    for (const Attempt &attempt : attempts) {
        // A new SimHost on each pass closes the port when the pass ends, so every attempt is a
        // fresh open.
        SimHost host;
        QVERIFY2(host.open(sim.slavePath(), attempt.speed, attempt.parity), qPrintable(host.errorString()));
        host.send(Connect);
        const QByteArray reply = attempt.answered ? host.readUntil("connect ok") : host.collect(SilenceMs);
        QVERIFY2(reply.contains("connect ok") == attempt.answered,
                 qPrintable(QStringLiteral("%1 parity %2").arg(attempt.speed).arg(int(attempt.parity))));
    }
}

void TestSimConverter::withoutReportTellsOnlyOddFromTheRest_data()
{
    QTest::addColumn<QString>("simParity");
    QTest::addColumn<QSerialPort::Parity>("hostParity");
    QTest::addColumn<QString>("seen");
    QTest::addColumn<bool>("answered");

    // Without the report the simulator can tell only Odd from the rest. An Even host against a
    // None converter is seen as NotOdd and answered; an Odd host against None is refused.
    QTest::newRow("Even looks like None") << "None" << QSerialPort::EvenParity << "NotOdd" << true;
    QTest::newRow("Odd against None") << "None" << QSerialPort::OddParity << "Odd" << false;
    QTest::newRow("Odd against Odd") << "Odd" << QSerialPort::OddParity << "Odd" << true;
}

void TestSimConverter::withoutReportTellsOnlyOddFromTheRest()
{
    QFETCH(QString, simParity);
    QFETCH(QSerialPort::Parity, hostParity);
    QFETCH(QString, seen);
    QFETCH(bool, answered);

    // The host's reports go to the default folder; the simulator looks in an empty one.
    QTemporaryDir elsewhere;
    SimConverter sim;
    QVERIFY2(sim.start({"--parity", simParity, "--report-dir", elsewhere.path()}), qPrintable(sim.errorString()));
    SimHost host;
    QVERIFY2(host.open(sim.slavePath(), 9600, hostParity), qPrintable(host.errorString()));
    host.send(Connect);
    const QByteArray reply = answered ? host.readUntil("connect ok") : host.collect(SilenceMs);
    QCOMPARE(reply.contains("connect ok"), answered);
    QVERIFY(sim.waitForFrames(1));
    QCOMPARE(sim.frames().constFirst().parity, seen);
    QVERIFY(!sim.frames().constFirst().fromReport);
}

void TestSimConverter::reportsFactorySettings()
{
    SimConverter sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    SimHost host;
    QVERIFY2(host.open(sim.slavePath(), 9600, QSerialPort::NoParity), qPrintable(host.errorString()));
    host.send(IpConfig);
    const QByteArray expected = "IP : 192.168.1.3\r\n"
                                "GateIP: 192.168.1.0\r\n"
                                "Mask: 255.255.255.0\r\n"
                                "MAC: 12-11-02-23-28-08\r\n"
                                "Device ID: 3915\r\n"
                                "Protocol: TCP\r\n"
                                "Baudrate: 9600bps\r\n"
                                "Parity: None\r\n"
                                "Debug: NO\r\n"
                                "Local port1: 8080\r\n"
                                "Server IP1: 192.168.1.8\r\n"
                                "Server IP2: 0.0.0.0\r\n"
                                "Server port1: 8080\r\n"
                                "Server enable1: NO\r\n"
                                "Reset: 4320\r\n";
    // The whole factory report is compared byte for byte; readUntil stops at its last line.
    QCOMPARE(host.readUntil("Reset: 4320\r\n"), expected);
}

void TestSimConverter::settingShowsInNextReport_data()
{
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<QByteArray>("payloadHex");
    QTest::addColumn<QByteArray>("line");

    // Each row sets one value by word and payload and names the line the next report must hold.
    // The leading newline ties the match to the start of a line, so a longer key that ends in the
    // same text cannot match.
    QTest::newRow("SETLIP") << QByteArray("SETLIP") << QByteArray("0a010203") << QByteArray("\nIP : 10.1.2.3\r\n");
    QTest::newRow("SETGATE") << QByteArray("SETGATE") << QByteArray("0a010201") << QByteArray("\nGateIP: 10.1.2.1\r\n");
    QTest::newRow("SETZYM") << QByteArray("SETZYM") << QByteArray("ffff0000") << QByteArray("\nMask: 255.255.0.0\r\n");
    QTest::newRow("SETMAC") << QByteArray("SETMAC") << QByteArray("0200001234ab") << QByteArray("\nMAC: 02-00-00-12-34-AB\r\n");
    QTest::newRow("SETLPORTA") << QByteArray("SETLPORTA") << QByteArray("1f91") << QByteArray("\nLocal port1: 8081\r\n");
    QTest::newRow("SETPRO UDP") << QByteArray("SETPRO") << QByteArray("00") << QByteArray("\nProtocol: UDP\r\n");
    QTest::newRow("COMBTL 115200") << QByteArray("COMBTL") << QByteArray("08") << QByteArray("\nBaudrate: 115200bps\r\n");
    QTest::newRow("COMJY Odd") << QByteArray("COMJY") << QByteArray("02") << QByteArray("\nParity: Odd\r\n");
    QTest::newRow("RSTTIME 65535") << QByteArray("RSTTIME") << QByteArray("ffff") << QByteArray("\nReset: 65535\r\n");
    QTest::newRow("SETSIPA") << QByteArray("SETSIPA") << QByteArray("0a010264") << QByteArray("\nServer IP1: 10.1.2.100\r\n");
    QTest::newRow("SETSPORTA") << QByteArray("SETSPORTA") << QByteArray("1f92") << QByteArray("\nServer port1: 8082\r\n");
    QTest::newRow("USESVRA on") << QByteArray("USESVRA") << QByteArray("01") << QByteArray("\nServer enable1: YES\r\n");
}

void TestSimConverter::settingShowsInNextReport()
{
    QFETCH(QByteArray, word);
    QFETCH(QByteArray, payloadHex);
    QFETCH(QByteArray, line);

    SimConverter sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    SimHost host;
    QVERIFY2(host.open(sim.slavePath(), 9600, QSerialPort::NoParity), qPrintable(host.errorString()));
    host.send(CommandFrame(word, payloadHex.constData()));
    // Each setting is acknowledged with OK.
    const QByteArray answer = host.readUntil("OK");
    QVERIFY2(answer.contains("OK"), answer.constData());

    host.send(IpConfig);
    const QByteArray report = host.readUntil("Reset: ");
    // Reads up to the last key and then to the end of that line. The newline put in front lets the
    // report's first line match, since nothing precedes it.
    const QByteArray full = report + host.readUntil("\r\n", 1000);
    QVERIFY2(("\n" + full).contains(line), full.constData());
    // Neither the earlier acknowledgement nor a connect ok may show up inside the report.
    QVERIFY(!full.contains("OK"));
    QVERIFY(!full.contains("connect ok"));
}

void TestSimConverter::resetSilencesThenAnswersAtNewSerialSettings()
{
    SimConverter sim;
    QVERIFY2(sim.start({"--restart-ms", "1500"}), qPrintable(sim.errorString()));
    SimHost host;
    QVERIFY2(host.open(sim.slavePath(), 9600, QSerialPort::NoParity), qPrintable(host.errorString()));
    // Both settings are sent in one write; the second acknowledgement shows that both frames were
    // understood.
    host.send(CommandFrame("COMBTL", "07") + CommandFrame("COMJY", "01"));
    QVERIFY(host.readUntil("COMJY OK").contains("COMJY OK"));

    // The new serial settings wait for the restart.
    host.send(Connect);
    QCOMPARE(host.readUntil("connect ok"), QByteArray("connect ok"));

    // Right after RESET the unit is restarting, so this CONNECT is dropped and logged as
    // restarting.
    host.send(CommandFrame("RESET"));
    host.send(Connect);
    QCOMPARE(host.collect(SilenceMs), QByteArray());

    // After the restart the unit answers only at the new settings. The old 9600 None gets nothing,
    // and neither does 57600 None, where only the speed is right.
    QTest::qWait(1500);
    host.send(Connect);
    QCOMPARE(host.collect(SilenceMs), QByteArray());

    // open closes and reopens the same SimHost at new settings.
    QVERIFY(host.open(sim.slavePath(), 57600, QSerialPort::NoParity));
    host.send(Connect);
    QCOMPARE(host.collect(SilenceMs), QByteArray());

    QVERIFY(host.open(sim.slavePath(), 57600, QSerialPort::EvenParity));
    host.send(Connect);
    QCOMPARE(host.readUntil("connect ok"), QByteArray("connect ok"));

    QStringList outcomes;
    for (const SimFrame &frame : sim.frames())
        outcomes << QString::fromLatin1(frame.command) + ' ' + frame.outcome;
    // One entry per frame, in order, each with the outcome that explains the silence it met.
    QCOMPARE(outcomes, QStringList({"COMBTL understood", "COMJY understood", "CONNECT understood",
                                    "RESET understood", "CONNECT restarting", "CONNECT mismatch",
                                    "CONNECT mismatch", "CONNECT understood"}));
}

void TestSimConverter::replacedUnitIsAbsentThenFactoryFresh()
{
    SimConverter sim;
    QVERIFY2(sim.start({"--ip", "10.0.0.5", "--device-id", "41"}), qPrintable(sim.errorString()));
    SimHost host;
    QVERIFY2(host.open(sim.slavePath(), 9600, QSerialPort::NoParity), qPrintable(host.errorString()));
    host.send(IpConfig);
    QVERIFY(host.readUntil("Reset:").contains("Device ID: 41\r\n"));

    // A reply under way is cut off with the unit; the next one stays away for the time given.
    host.send(IpConfig);
    // The new unit stays absent for 800 ms, and the IPCONFIG reply under way is cut off.
    // collect(100) drains whatever part of it got through.
    QVERIFY(sim.replaceUnit(800));
    host.collect(100);
    host.send(Connect);
    QCOMPARE(host.collect(SilenceMs), QByteArray());
    // 100 + 600 + 300 ms after the swap is more than the 800 ms absence, so the next report comes
    // from the new unit.
    QTest::qWait(300);

    host.send(IpConfig);
    const QByteArray report = host.readUntil("Reset:");
    // The new unit reports the next device id and factory settings, not the ones given at start.
    QVERIFY2(report.contains("Device ID: 42\r\n"), report.constData());
    QVERIFY2(report.contains("IP : 192.168.1.3\r\n"), report.constData());
    // A second argument gives the new unit's device id directly, with no absence.
    QVERIFY(sim.replaceUnit(0, "A7"));
    QTest::qWait(100);
    host.send(IpConfig);
    QVERIFY(host.readUntil("Reset:").contains("Device ID: A7\r\n"));
    QStringList connects;
    for (const SimFrame &frame : sim.frames()) {
        if (frame.command == "CONNECT")
            connects << frame.outcome;
    }
    // The only CONNECT sent in this test is the one that met the absent unit.
    QCOMPARE(connects, QStringList({"absent"}));
}

void TestSimConverter::frameLogKeepsExactBytes()
{
    SimConverter sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    SimHost host;
    QVERIFY2(host.open(sim.slavePath(), 9600, QSerialPort::NoParity), qPrintable(host.errorString()));

    // Garbage, a lead-in cut short by more garbage, then a SETMAC whose payload holds CR, LF
    // and '%' written in three pieces, then a CONNECT.
    const QByteArray leadIn = QByteArray::fromHex("0d0a25252525252525250a0d0a");
    const QByteArray setMac = leadIn + "SETMAC" + QByteArray::fromHex("0d0a20") + QByteArray::fromHex("0d0a25250a0d");
    // Garbage, a lead-in cut short, and a CONN word that never completes come first; none of them
    // may produce a frame or a reply.
    host.send(QByteArray::fromHex("00ff0d0a2525") + "xyz" + leadIn + "CONN" + QByteArray::fromHex("0a"));
    // SETMAC is split after 5 and 22 bytes, with pauses in between, so the parser must keep a
    // partial lead-in and word across reads.
    host.send(setMac.left(5));
    QTest::qWait(50);
    host.send(setMac.mid(5, 17));
    QTest::qWait(50);
    host.send(setMac.mid(22) + Connect);
    // Both replies arrive in one stream, in order: SETMAC's OK line, then connect ok.
    QCOMPARE(host.readUntil("connect ok"), QByteArray("SETMAC OK\r\nconnect ok"));

    QVERIFY(sim.waitForFrames(2));
    const QList<SimFrame> frames = sim.frames();
    // Only the two complete frames are logged; the garbage and the cut-short frame leave no entry.
    QCOMPARE(sim.commands(), QByteArrayList({"SETMAC", "CONNECT"}));
    QCOMPARE(frames[0].payload, QByteArray::fromHex("0d0a25250a0d"));
    QCOMPARE(frames[1].payload, QByteArray());
    QVERIFY(frames[0].msSinceEpoch <= frames[1].msSinceEpoch);
    QCOMPARE(frames[0].speed, 9600u);
}

void TestSimConverter::hardPeerOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("hostSpeed");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("quietFirstMs");
    QTest::addColumn<int>("minimumPieces");
    // quietFirstMs is a span that must stay silent before collecting starts. minimumPieces is the
    // fewest bursts that must be told apart. An empty expected text means nothing at all when
    // minimumPieces is 0, and no acknowledgement of any kind when it is above 0.
    QTest::addColumn<QByteArray>("expected"); // empty: nothing at all

    QTest::newRow("mute") << QStringList{"--mute"} << 9600 << Connect << 0 << 0 << QByteArray();
    // With a 700 ms delay, the first 350 ms must be silent and the whole answer must still come
    // later.
    QTest::newRow("reply delay") << QStringList{"--reply-delay-ms", "700"} << 9600 << Connect << 350 << 1
                                 << QByteArray("connect ok");
    // Three pieces 400 ms apart: each pause holds a whole 150 ms collect window, so each piece
    // ends up in a collect of its own.
    QTest::newRow("reply in pieces") << QStringList{"--reply-pieces", "3", "--piece-pause-ms", "400"} << 9600
                                     << Connect << 0 << 3 << QByteArray("connect ok");
    // At 19200 against the default 9600 the host gets at least one burst of bytes, but no
    // acknowledgement.
    QTest::newRow("garbage at the wrong speed") << QStringList{"--garbage"} << 19200 << Connect << 0 << 1
                                                << QByteArray();
    // With --never-restart the unit stays silent after RESET, even once the 100 ms restart time
    // has passed.
    QTest::newRow("never restarts") << QStringList{"--never-restart", "--restart-ms", "100"} << 9600
                                    << CommandFrame("RESET") + Connect << 0 << 0 << QByteArray();
}

void TestSimConverter::hardPeerOptions()
{
    QFETCH(QStringList, options);
    QFETCH(int, hostSpeed);
    QFETCH(QByteArray, frame);
    QFETCH(int, quietFirstMs);
    QFETCH(int, minimumPieces);
    QFETCH(QByteArray, expected);

    SimConverter sim;
    QVERIFY2(sim.start(options), qPrintable(sim.errorString()));
    SimHost host;
    QVERIFY2(host.open(sim.slavePath(), hostSpeed, QSerialPort::NoParity), qPrintable(host.errorString()));
    host.send(frame);
    if (quietFirstMs > 0)
        QCOMPARE(host.collect(quietFirstMs), QByteArray());

    // Pieces are told apart by the quiet time between them.
    QList<QByteArray> pieces;
    QElapsedTimer clock;
    clock.start();
    // 2500 ms covers the slowest rows: a 700 ms delay, or three pieces with two 400 ms pauses
    // between them.
    while (clock.elapsed() < 2500) {
        // A 150 ms collect that returns nothing marks a gap, so pauses shorter than 150 ms can
        // merge two pieces into one.
        const QByteArray piece = host.collect(150);
        if (!piece.isEmpty())
            pieces << piece;
    }
    QVERIFY2(pieces.size() >= minimumPieces, qPrintable(QString::number(pieces.size())));
    const QByteArray all = pieces.join();
    if (!expected.isEmpty()) {
        QCOMPARE(all, expected);
    } else if (minimumPieces > 0) {
        QVERIFY(!all.contains("connect ok"));
        QVERIFY(!all.contains("OK"));
    } else {
        QCOMPARE(all, QByteArray());
    }
}

void TestSimConverter::repliesTakeTheirTimeOnTheLine_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QSerialPort::Parity>("hostParity");
    QTest::addColumn<int>("bitsPerByte"); // 0: no pacing, no lower bound

    // bitsPerByte is the start bit, 8 data bits and the stop bit, plus a parity bit when parity is
    // set. 0 turns the lower bound off for the unpaced row.
    QTest::newRow("USB adapter pieces, the default") << QStringList{} << QSerialPort::NoParity << 10;
    QTest::newRow("single bytes, as a built-in port") << QStringList{"--pace-ms", "1"} << QSerialPort::NoParity << 10;
    QTest::newRow("a parity bit makes 11 bits a byte")
        << QStringList{"--parity", "Even"} << QSerialPort::EvenParity << 11;
    QTest::newRow("at once") << QStringList{"--pace-ms", "0"} << QSerialPort::NoParity << 0;
}

// A reply cannot reach the host before the line has carried it: at 9600 bps the report of
// about 300 bytes takes about a third of a second. A slow machine only makes it later.
void TestSimConverter::repliesTakeTheirTimeOnTheLine()
{
    QFETCH(QStringList, options);
    QFETCH(QSerialPort::Parity, hostParity);
    QFETCH(int, bitsPerByte);

    SimConverter sim;
    QVERIFY2(sim.start(options), qPrintable(sim.errorString()));
    SimHost host;
    QVERIFY2(host.open(sim.slavePath(), 9600, hostParity), qPrintable(host.errorString()));
    QElapsedTimer clock;
    clock.start();
    host.send(IpConfig);
    // The long timeout leaves room for a slowly paced reply.
    const QByteArray report = host.readUntil("Reset: 4320\r\n", 10000);
    const qint64 elapsedMs = clock.elapsed();

    QVERIFY(report.startsWith("IP : 192.168.1.3\r\n"));
    QVERIFY(report.endsWith("Reset: 4320\r\n"));
    // For a 300-byte report at 10 bits a byte, 300 * 10 * 1000 / 9600 = 312 ms; at 11 bits it is
    // 343 ms. Integer division rounds down, so the bound never asks for more than the line needs.
    const qint64 lineMs = report.size() * bitsPerByte * 1000 / 9600;
    QVERIFY2(elapsedMs >= lineMs, qPrintable(QStringLiteral("%1 bytes in %2 ms, the line needs %3 ms")
                                                 .arg(report.size()).arg(elapsedMs).arg(lineMs)));
}

void TestSimConverter::reportCanCarryOk()
{
    SimConverter sim;
    // With --ok-in-report an OK appears inside the report, which must still run from its first
    // line to its last.
    QVERIFY2(sim.start({"--ok-in-report"}), qPrintable(sim.errorString()));
    SimHost host;
    QVERIFY2(host.open(sim.slavePath(), 9600, QSerialPort::NoParity), qPrintable(host.errorString()));
    host.send(IpConfig);
    const QByteArray report = host.readUntil("Reset: 4320\r\n");
    QVERIFY2(report.startsWith("IP : 192.168.1.3\r\n") && report.endsWith("Reset: 4320\r\n"), report.constData());
    QVERIFY2(report.contains("OK"), report.constData());
}

void TestSimConverter::stopsOnSignalAndRemovesItsLink()
{
    QTemporaryDir dir;
    const QString link = dir.filePath("com1");
    SimConverter sim;
    QVERIFY2(sim.start({"--link", link}), qPrintable(sim.errorString()));
    // The link points at the pseudo-terminal's slave, so it can serve as a port name.
    QCOMPARE(QFileInfo(link).symLinkTarget(), sim.slavePath());
    sim.stop();
    QVERIFY(!sim.isRunning());
    // exists follows the link and returns false for a dangling one, so isSymLink is checked as
    // well to show that the link itself is gone.
    QVERIFY(!QFileInfo::exists(link));
    QVERIFY(!QFileInfo(link).isSymLink());
}

QTEST_GUILESS_MAIN(TestSimConverter)
#include "tst_simconverter.moc"
