/*
 * Tests the encoders that turn typed setting texts into command frames or refusal texts.
 * NumberOfText gives the rounding and range rules the numeric fields build on. LocalPortFrame
 * shows the plain 16-bit payload, MacFrame the MAC rules, and IpToLong the only dotted form
 * accepted. The checks table then pins each field's refusal wording. Expected frames come from
 * ExpectedFrame, so each case compares the whole frame, lead-in and command word included, as
 * spaced hex that prints byte by byte on a mismatch.
 */
#include "ExpectedFrame.h"

#include "protocol/Encoders.h"
#include "protocol/Ipv4Text.h"
#include "protocol/NumberText.h"

#include <QTest>

using namespace protocol;

// Registers FrameOrRefusal as a metatype so checks_data can hold encoder results in a data column.
Q_DECLARE_METATYPE(protocol::FrameOrRefusal)

class EncodersTest : public QObject {
    Q_OBJECT

private slots:
    void numberOfText_data();
    void numberOfText();
    void sixteenBitField_data();
    void sixteenBitField();
    void macText_data();
    void macText();
    void ipv4Text_data();
    void ipv4Text();
    void checks_data();
    void checks();
};

void EncodersTest::numberOfText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inRange");
    QTest::addColumn<int>("number");

    QTest::newRow("plain") << "8080" << true << 8080;
    QTest::newRow("spaces around") << "  8080 " << true << 8080;
    // Halves round to even: 8080.5 goes down to 8080 and 8081.5 goes up to 8082.
    QTest::newRow("half down to even") << "8080.5" << true << 8080;
    QTest::newRow("half up to even") << "8081.5" << true << 8082;
    QTest::newRow("just over half") << "8080.5000001" << true << 8081;
    QTest::newRow("just under half") << "8080.4999999" << true << 8080;
    // Reading stops at the first character that cannot continue a number, so "80abc" reads as 80.
    QTest::newRow("trailing letters") << "80abc" << true << 80;
    QTest::newRow("blank inside ends the number") << "12 34" << true << 12;
    // Text with no number reads as 0 and is still in range, not refused.
    QTest::newRow("no number") << "abc" << true << 0;
    QTest::newRow("empty") << "" << true << 0;
    QTest::newRow("spaces only") << "   " << true << 0;
    // Only spaces are trimmed. A leading tab stops the reading at once, giving 0.
    QTest::newRow("tab is not trimmed") << "\t5" << true << 0;
    QTest::newRow("plus sign") << "+7" << true << 7;
    QTest::newRow("negative") << "-12" << true << -12;
    QTest::newRow("negative half to even") << "-2.5" << true << -2;
    QTest::newRow("negative half away to even") << "-3.5" << true << -4;
    // ".6" is 0.6, which rounds to 1.
    QTest::newRow("fraction without whole") << ".6" << true << 1;
    QTest::newRow("int32 max") << "2147483647" << true << 2147483647;
    QTest::newRow("int32 min") << "-2147483648" << true << int(-2147483647 - 1);
    // 2147483648 is one past the int32 maximum, so there is no result.
    QTest::newRow("over int32 max") << "2147483648" << false << 0;
    // The value is in range before rounding, but rounding up to even gives 2147483648, so it is
    // out of range.
    QTest::newRow("rounds over int32 max") << "2147483647.5" << false << 0;
    QTest::newRow("under int32 min") << "-2147483649" << false << 0;
    QTest::newRow("far beyond 64 bits") << "123456789012345678901234567890" << false << 0;
}

void EncodersTest::numberOfText()
{
    QFETCH(QString, text);
    QFETCH(bool, inRange);
    QFETCH(int, number);
    // An empty optional means only "out of int32 range". Unreadable text still gives a number.
    const std::optional<qint32> result = NumberOfText(text);
    QCOMPARE(result.has_value(), inRange);
    if (inRange)
        QCOMPARE(*result, number);
}

// The local port has no check of its own, so it shows the plain 16-bit encoding.
void EncodersTest::sixteenBitField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("payload"); // empty: refused

    // The payload is big-endian: 8080 is 0x1f90, high byte first, and 8081.5 rounds to 8082, which
    // is 0x1f92.
    QTest::newRow("8080.5") << "8080.5" << QByteArray::fromHex("1f90");
    QTest::newRow("8081.5") << "8081.5" << QByteArray::fromHex("1f92");
    QTest::newRow("trailing letters") << "8080abc" << QByteArray::fromHex("1f90");
    // Text with no number encodes as port 0 instead of being refused.
    QTest::newRow("no number") << "port" << QByteArray::fromHex("0000");
    QTest::newRow("empty") << "" << QByteArray::fromHex("0000");
    QTest::newRow("spaces only") << "   " << QByteArray::fromHex("0000");
    // 256 gives 01 00, which confirms the high byte goes first.
    QTest::newRow("high byte only") << "256" << QByteArray::fromHex("0100");
    QTest::newRow("65535") << "65535" << QByteArray::fromHex("ffff");
    // Values outside 0 to 65535 are refused, and so is text NumberOfText cannot fit in 32 bits.
    QTest::newRow("65536") << "65536" << QByteArray();
    QTest::newRow("negative") << "-1" << QByteArray();
    QTest::newRow("beyond 32 bits") << "99999999999" << QByteArray();
    QTest::newRow("beyond 32 bits negative") << "-99999999999" << QByteArray();
}

void EncodersTest::sixteenBitField()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, payload);
    const FrameOrRefusal result = LocalPortFrame(1, text);
    if (payload.isEmpty()) {
        QCOMPARE(result.refusal, QStringLiteral("Enter the correct local port number"));
        QVERIFY(result.frame.isEmpty());
    } else {
        QVERIFY(!result.refused());
        // The command word and the payload hex go into ExpectedFrame, so the whole frame is
        // compared, not just the payload.
        QCOMPARE(result.frame.toHex(' '), ExpectedFrame("5345544c504f525441", payload.toHex()).toHex(' '));
    }
}

void EncodersTest::macText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("payload"); // empty: refused
    QTest::addColumn<QString>("refusal");

    const QString wrong = QStringLiteral("Enter the correct converter MAC");
    const QString none = QStringLiteral("Enter the converter MAC");
    const QString multicast = QStringLiteral("Converter MAC can not be a multicast address: its first byte must be even");
    QTest::newRow("factory text") << "12-11-02-23-28-08" << QByteArray::fromHex("121102232808") << QString();
    // Fewer than six parts are padded with zero bytes at the end: "aa-cd" gives aa cd 00 00 00 00.
    QTest::newRow("two lower-case parts") << "aa-cd" << QByteArray::fromHex("aacd00000000") << QString();
    QTest::newRow("mixed case") << "aC-Cd-eF-01-02-03" << QByteArray::fromHex("accdef010203") << QString();
    QTest::newRow("spaces around") << " 02-00-00-12-34-56 " << QByteArray::fromHex("020000123456") << QString();
    // A part may have one digit or leading zeros, as long as its value fits a byte: "002" gives 02
    // and "0ff" gives ff.
    QTest::newRow("single digits and leading zeros") << "2-002-0ff" << QByteArray::fromHex("0202ff000000") << QString();
    // A zero first byte is even, so it is allowed. Only a MAC that is all zeros is refused.
    QTest::newRow("first byte zero, rest not") << "00-00-00-00-00-01" << QByteArray::fromHex("000000000001") << QString();
    QTest::newRow("seven parts") << "01-02-03-04-05-06-07" << QByteArray() << wrong;
    QTest::newRow("empty part inside") << "12--34" << QByteArray() << wrong;
    QTest::newRow("trailing dash") << "12-34-" << QByteArray() << wrong;
    QTest::newRow("not hexadecimal") << "12-G1" << QByteArray() << wrong;
    // Only '-' separates the parts, so colons make the text wrong.
    QTest::newRow("colon separators") << "12:11:02:23:28:08" << QByteArray() << wrong;
    QTest::newRow("part over FF") << "100-01" << QByteArray() << wrong;
    QTest::newRow("long part over FF") << "ffffffffffffffffffff" << QByteArray() << wrong;
    // Empty or blank text reads as all zeros and gets the "Enter" message, not the "correct" one.
    QTest::newRow("empty: all zeros") << "" << QByteArray() << none;
    QTest::newRow("spaces only: all zeros") << "   " << QByteArray() << none;
    QTest::newRow("zeros written out") << "00-00-00-00-00-00" << QByteArray() << none;
    // The first byte 0x25 is odd, so the address is multicast and refused.
    QTest::newRow("odd year generated") << "25-12-31-21-05-00" << QByteArray() << multicast;
    QTest::newRow("broadcast") << "ff-ff-ff-ff-ff-ff" << QByteArray() << multicast;
    // An odd first byte is refused in lower case too.
    QTest::newRow("lower-case odd first byte") << "ab-cd" << QByteArray() << multicast;
}

void EncodersTest::macText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, payload);
    QFETCH(QString, refusal);
    const FrameOrRefusal result = MacFrame(text);
    if (payload.isEmpty()) {
        QCOMPARE(result.refusal, refusal);
        QVERIFY(result.frame.isEmpty());
    } else {
        QVERIFY(!result.refused());
        QCOMPARE(result.frame.toHex(' '), ExpectedFrame("5345544d4143", payload.toHex()).toHex(' '));
    }
}

void EncodersTest::ipv4Text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes"); // empty: rejected

    QTest::newRow("valid") << "192.168.1.3" << QByteArray::fromHex("c0a80103");
    QTest::newRow("spaces around") << "  10.0.0.1 " << QByteArray::fromHex("0a000001");
    // The all-zero address is accepted.
    QTest::newRow("zero address") << "0.0.0.0" << QByteArray::fromHex("00000000");
    QTest::newRow("all ones written out") << "255.255.255.255" << QByteArray::fromHex("ffffffff");
    QTest::newRow("all ones with spaces") << " 255.255.255.255 " << QByteArray::fromHex("ffffffff");
    // All ones written in hex is refused, even though the value is the same.
    QTest::newRow("all ones in another form") << "0xff.0xff.0xff.0xff" << QByteArray();
    QTest::newRow("zero octets written as 0") << "10.0.0.0" << QByteArray::fromHex("0a000000");
    // Forms that inet_addr reads as another address than the one typed.
    QTest::newRow("shorthand 10.1 (10.0.0.1)") << "10.1" << QByteArray();
    QTest::newRow("three parts (10.0.0.1)") << "10.0.1" << QByteArray();
    QTest::newRow("one number (10.0.0.1)") << "167772161" << QByteArray();
    QTest::newRow("hexadecimal octet") << "0x0a.0.0.1" << QByteArray();
    // Zero-padded octets are refused, so such text is never read as octal.
    QTest::newRow("zero-padded octets (octal 192.168.1.8)") << "192.168.001.010" << QByteArray();
    QTest::newRow("zero-padded 00") << "10.00.0.1" << QByteArray();
    // And forms that are not addresses at all.
    QTest::newRow("five parts") << "1.2.3.4.5" << QByteArray();
    QTest::newRow("empty part") << "10..0.1" << QByteArray();
    QTest::newRow("trailing dot") << "10.0.0.1." << QByteArray();
    QTest::newRow("sign") << "+10.0.0.1" << QByteArray();
    QTest::newRow("space inside") << "10. 0.0.1" << QByteArray();
    // Only spaces are trimmed around an address. A tab makes it invalid.
    QTest::newRow("tab before, only spaces are trimmed") << "\t10.0.0.1" << QByteArray();
    // An octet with more than three digits is refused, even when its value is below 256.
    QTest::newRow("four digits") << "10.0.0.0001" << QByteArray();
    QTest::newRow("octet over 255") << "192.168.1.256" << QByteArray();
    QTest::newRow("trailing letter") << "192.168.1.3x" << QByteArray();
    QTest::newRow("non-Latin-1 character") << QString::fromUtf8("192.168.1.\u0661") << QByteArray();
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("spaces only") << "    " << QByteArray();
}

void EncodersTest::ipv4Text()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const std::optional<QByteArray> result = IpToLong(text);
    QCOMPARE(result.has_value(), !bytes.isEmpty());
    if (result)
        QCOMPARE(result->toHex(' '), bytes.toHex(' '));
}

// Each refusal names its field; a refused text gives no frame at all.
void EncodersTest::checks_data()
{
    QTest::addColumn<FrameOrRefusal>("result");
    QTest::addColumn<QByteArray>("frame"); // expected; empty when refused
    QTest::addColumn<QString>("refusal");  // expected; empty when a frame goes out

    const char *rsttime = "52535454494d45";
    QTest::newRow("reset interval 65535")
        << ResetIntervalFrame("65535") << ExpectedFrame(rsttime, "ffff") << QString();
    QTest::newRow("reset interval 65536")
        << ResetIntervalFrame("65536") << QByteArray()
        << "Reset interval can not be greater than 65535 minutes";
    // Text too large for 32 bits gets the same "greater than" message as 65536.
    QTest::newRow("reset interval beyond 32 bits")
        << ResetIntervalFrame("99999999999") << QByteArray()
        << "Reset interval can not be greater than 65535 minutes";
    // Empty text is refused, yet blank text or letters encode 0, so the empty check looks at the
    // text itself, not the parsed number.
    QTest::newRow("reset interval empty")
        << ResetIntervalFrame("") << QByteArray() << "Enter the correct reset interval";
    QTest::newRow("reset interval negative")
        << ResetIntervalFrame("-1") << QByteArray() << "Enter the correct reset interval";
    QTest::newRow("reset interval of spaces is 0")
        << ResetIntervalFrame("   ") << ExpectedFrame(rsttime, "0000") << QString();
    QTest::newRow("reset interval of letters is 0")
        << ResetIntervalFrame("abc") << ExpectedFrame(rsttime, "0000") << QString();

    const char *sporta = "53455453504f525441";
    // The server port is refused when empty, over 65535 or negative, while port 0 and blank text
    // encode 0000.
    QTest::newRow("server port empty")
        << ServerPortFrame("") << QByteArray() << "Enter the correct port number";
    QTest::newRow("server port 65536")
        << ServerPortFrame("65536") << QByteArray() << "Enter the correct port number";
    QTest::newRow("server port negative")
        << ServerPortFrame("-8080") << QByteArray() << "Enter the correct port number";
    QTest::newRow("server port 0") << ServerPortFrame("0") << ExpectedFrame(sporta, "0000") << QString();
    QTest::newRow("server port of spaces is 0")
        << ServerPortFrame("  ") << ExpectedFrame(sporta, "0000") << QString();

    // An empty server IP has its own message. Blank text gets the "correct server IP" wording.
    QTest::newRow("server IP empty")
        << ServerIpFrame("") << QByteArray() << "Enter the IP address";
    QTest::newRow("server IP of spaces")
        << ServerIpFrame("   ") << QByteArray() << "Enter the correct server IP";
    QTest::newRow("server IP octet over 255")
        << ServerIpFrame("10.1.2.300") << QByteArray() << "Enter the correct server IP";
    // For the converter IP, empty text gets the same message as malformed text.
    QTest::newRow("converter IP empty")
        << ConverterIpFrame("") << QByteArray() << "Enter the correct converter IP";
    QTest::newRow("converter IP zero-padded")
        << ConverterIpFrame("192.168.001.010") << QByteArray() << "Enter the correct converter IP";
    QTest::newRow("gateway shorthand")
        << GatewayFrame("10.1") << QByteArray() << "Enter the correct gateway";
    QTest::newRow("gateway typo")
        << GatewayFrame("192.168.1,1") << QByteArray() << "Enter the correct gateway";
    QTest::newRow("subnet mask octet over 255")
        << SubnetMaskFrame("255.255.256.0") << QByteArray() << "Enter the correct subnet mask";
    // Ones, then zeros: a gap anywhere is refused.
    QTest::newRow("subnet mask with a gap")
        << SubnetMaskFrame("255.0.255.0") << QByteArray() << "Enter a subnet mask whose ones come first, such as 255.255.255.0";
    // 253 leaves a zero bit before a final one, so the ones are not all first.
    QTest::newRow("subnet mask with a gap in its last byte")
        << SubnetMaskFrame("255.255.255.253") << QByteArray() << "Enter a subnet mask whose ones come first, such as 255.255.255.0";
    // /20 is twenty ones and then zeros, which is ff ff f0 00.
    QTest::newRow("subnet mask /20")
        << SubnetMaskFrame("255.255.240.0") << ExpectedFrame("5345545a594d", "fffff000") << QString();
    // A mask of all ones and a mask of no ones are both unbroken runs, so both are accepted.
    QTest::newRow("subnet mask of all ones")
        << SubnetMaskFrame("255.255.255.255") << ExpectedFrame("5345545a594d", "ffffffff") << QString();
    QTest::newRow("subnet mask of no ones")
        << SubnetMaskFrame("0.0.0.0") << ExpectedFrame("5345545a594d", "00000000") << QString();

    QTest::newRow("local port over 65535")
        << LocalPortFrame(1, "65536") << QByteArray() << "Enter the correct local port number";

    // -1 stands for no selection.
    QTest::newRow("protocol without selection")
        << ProtocolFrame(-1) << QByteArray() << "Select the protocol type";
    QTest::newRow("baud rate without selection")
        << BaudRateFrame(-1) << QByteArray() << "Select the baud rate";
    // The code is sent as one byte, so 256 is refused while 255 encodes as ff.
    QTest::newRow("baud rate code over one byte")
        << BaudRateFrame(256) << QByteArray() << "Select the baud rate";
    QTest::newRow("baud rate code FF still fits")
        << BaudRateFrame(255) << ExpectedFrame("434f4d42544c", "ff") << QString();
    QTest::newRow("parity without selection")
        << ParityFrame(-1) << QByteArray() << "Select the serial parity";
}

void EncodersTest::checks()
{
    QFETCH(FrameOrRefusal, result);
    QFETCH(QByteArray, frame);
    QFETCH(QString, refusal);
    QCOMPARE(result.refusal, refusal);
    // refused() must agree with whether a refusal text is present.
    QCOMPARE(result.refused(), !refusal.isEmpty());
    // A refused case must have an empty frame, and an accepted one must match the whole frame byte
    // for byte.
    QCOMPARE(result.frame.toHex(' '), frame.toHex(' '));
}

QTEST_GUILESS_MAIN(EncodersTest)
#include "tst_encoders.moc"
