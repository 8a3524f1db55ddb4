/*
 * Checks, row by row, that each protocol frame builder produces exactly the expected bytes and
 * byte count. The data function builds each frame and its expected bytes, mostly through
 * ExpectedFrame from a hex command name and a hex payload. commandTable then compares the two as
 * spaced hex and checks the frame's size against a length written separately.
 */
#include "ExpectedFrame.h"

#include "protocol/Encoders.h"
#include "protocol/Frames.h"

#include <QTest>

using namespace protocol;

class FramesTest : public QObject {
    Q_OBJECT

private slots:
    void commandTable_data();
    void commandTable();
};

void FramesTest::commandTable_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("length");

    QTest::newRow("CONNECT")
        << ConnectFrame()
        << QByteArray::fromHex("0d0a25252525252525250a0d0a434f4e4e4543540d0a20") << 23;
    QTest::newRow("IPCONFIG") << IpconfigFrame() << ExpectedFrame("4950434f4e464947") << 24;
    QTest::newRow("RESET") << ResetFrame() << ExpectedFrame("5245534554") << 21;

    // Dotted addresses go out as four bytes, one per part: 192, 168, 1, 3 give c0 a8 01 03.
    QTest::newRow("SETLIP 192.168.1.3")
        << ConverterIpFrame("192.168.1.3").frame << ExpectedFrame("5345544c4950", "c0a80103") << 26;
    QTest::newRow("SETGATE 192.168.1.1")
        << GatewayFrame("192.168.1.1").frame << ExpectedFrame("53455447415445", "c0a80101") << 27;
    QTest::newRow("SETZYM 255.255.255.0")
        << SubnetMaskFrame("255.255.255.0").frame << ExpectedFrame("5345545a594d", "ffffff00") << 26;
    // Ports and the reset interval go out as two big-endian bytes: 8080 = 0x1f90 and 4320 =
    // 0x10e0.
    QTest::newRow("SETLPORTA 8080")
        << LocalPortFrame(1, "8080").frame << ExpectedFrame("5345544c504f525441", "1f90") << 27;
    QTest::newRow("SETLPORTB for index 2")
        << LocalPortFrame(2, "8080").frame << ExpectedFrame("5345544c504f525442", "1f90") << 27;
    QTest::newRow("SETPRO TCP") << ProtocolFrame(1).frame << ExpectedFrame("53455450524f", "01") << 23;
    QTest::newRow("SETMAC factory text")
        << MacFrame("12-11-02-23-28-08").frame
        << ExpectedFrame("5345544d4143", "121102232808") << 28;
    QTest::newRow("COMBTL 115200") << BaudRateFrame(8).frame << ExpectedFrame("434f4d42544c", "08") << 23;
    QTest::newRow("COMJY Odd") << ParityFrame(2).frame << ExpectedFrame("434f4d4a59", "02") << 22;
    QTest::newRow("RSTTIME 4320")
        << ResetIntervalFrame("4320").frame << ExpectedFrame("52535454494d45", "10e0") << 25;
    QTest::newRow("SETSIPA 192.168.1.8")
        << ServerIpFrame("192.168.1.8").frame << ExpectedFrame("53455453495041", "c0a80108") << 27;
    QTest::newRow("SETSPORTA 8080")
        << ServerPortFrame("8080").frame << ExpectedFrame("53455453504f525441", "1f90") << 27;
    // Any nonzero state, 2 and -1 included, encodes as 01; only 0 gives 00.
    QTest::newRow("USESVRA unticked")
        << ClientModeFrame(0).frame << ExpectedFrame("55534553565241", "00") << 24;
    QTest::newRow("USESVRA ticked")
        << ClientModeFrame(1).frame << ExpectedFrame("55534553565241", "01") << 24;
    QTest::newRow("USESVRA Qt::Checked is 2")
        << ClientModeFrame(2).frame << ExpectedFrame("55534553565241", "01") << 24;
    QTest::newRow("USESVRA negative")
        << ClientModeFrame(-1).frame << ExpectedFrame("55534553565241", "01") << 24;

    // Payload bytes equal to CR, LF, '%' and space go out raw: nothing is escaped.
    QTest::newRow("SETLIP payload of frame bytes")
        << ConverterIpFrame("13.10.37.32").frame << ExpectedFrame("5345544c4950", "0d0a2520") << 26;
}

void FramesTest::commandTable()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected);
    QFETCH(int, length);
    // Spaced hex makes a failed comparison show which byte differs. The size check ties the length
    // column to the bytes actually built.
    QCOMPARE(frame.toHex(' '), expected.toHex(' '));
    QCOMPARE(frame.size(), length);
}

QTEST_GUILESS_MAIN(FramesTest)
#include "tst_frames.moc"
