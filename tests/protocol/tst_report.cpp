/*
 * Checks the parsing of the converter's text report. ParseReport turns text into an ordered list
 * of FieldUpdate, one per recognised line, with repeats kept. ReadReport gathers the same lines
 * into a ConverterReport looked up by field, where the later line wins and fields that ParseReport
 * leaves out are included. KeepReportTail trims buffered report text to a bounded tail of whole
 * lines. Failures compare Describe text first, so a difference reads as field names and values.
 */
#include "protocol/Report.h"
#include "protocol/ReportTail.h"

#include <QTest>

using namespace protocol;

using Updates = QList<FieldUpdate>;

namespace {

// Builds a text-field update with only the field and value given, as the parser produces for every
// field except ClientMode.
FieldUpdate Set(ReportField field, const QString &value)
{
    return {field, value};
}

// ClientMode updates carry their state in checked, with an empty value; this is how the parser
// reports a Server enable1 line.
FieldUpdate Tick(bool checked)
{
    return {ReportField::ClientMode, QString(), checked};
}

// A switch without a default: a field added to the enum is a compiler warning here.
QLatin1String NameOf(ReportField field)
{
    switch (field) {
    case ReportField::ConverterIp: return QLatin1String("ConverterIp");
    case ReportField::Gateway: return QLatin1String("Gateway");
    case ReportField::SubnetMask: return QLatin1String("SubnetMask");
    case ReportField::Mac: return QLatin1String("Mac");
    case ReportField::Protocol: return QLatin1String("Protocol");
    case ReportField::BaudRate: return QLatin1String("BaudRate");
    case ReportField::Parity: return QLatin1String("Parity");
    case ReportField::LocalPort: return QLatin1String("LocalPort");
    case ReportField::ServerIp: return QLatin1String("ServerIp");
    case ReportField::ServerPort: return QLatin1String("ServerPort");
    case ReportField::ClientMode: return QLatin1String("ClientMode");
    case ReportField::ResetTime: return QLatin1String("ResetTime");
    case ReportField::DeviceId: return QLatin1String("DeviceId");
    case ReportField::Debug: return QLatin1String("Debug");
    case ReportField::ServerIp2: return QLatin1String("ServerIp2");
    }
    // Reached only for a value outside the named cases, such as one cast from an integer.
    return QLatin1String("unknown field");
}

// Readable failures: the updates as text, one per line.
QString Describe(const Updates &updates)
{
    QString text;
    for (const FieldUpdate &u : updates)
        text += QStringLiteral("%1 '%2' %3\n").arg(NameOf(u.field), u.value, u.checked ? "checked" : "");
    return text;
}

} // namespace

class ReportTest : public QObject {
    Q_OBJECT

private slots:
    void line_data();
    void line();
    void wholeExampleInOrder();
    void laterReportWins();
    void onlyTextUpToTheLastLineFeedIsParsed_data();
    void onlyTextUpToTheLastLineFeedIsParsed();
    void wholeReportAsAValue();
    void keptTailIsBoundedAndWhole_data();
    void keptTailIsBoundedAndWhole();
};

void ReportTest::line_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<Updates>("updates");

    // The converter's report, line by line.
    QTest::newRow("IP") << "IP : 10.1.2.3" << Updates{Set(ReportField::ConverterIp, "10.1.2.3")};
    QTest::newRow("GateIP") << "GateIP: 10.1.2.1" << Updates{Set(ReportField::Gateway, "10.1.2.1")};
    QTest::newRow("Mask") << "Mask: 255.255.0.0" << Updates{Set(ReportField::SubnetMask, "255.255.0.0")};
    QTest::newRow("MAC") << "MAC: 02-00-00-12-34-56" << Updates{Set(ReportField::Mac, "02-00-00-12-34-56")};
    // Device ID, Debug, Server IP2 and Local IP lines give ParseReport no update; ReadReport still
    // keeps the first three.
    QTest::newRow("Device ID") << "Device ID: 7" << Updates{};
    QTest::newRow("Protocol") << "Protocol: UDP" << Updates{Set(ReportField::Protocol, "UDP")};
    // The bps suffix is dropped from the speed: 115200bps gives 115200, and a plain 9600 stays
    // 9600.
    QTest::newRow("Baudrate 115200bps") << "Baudrate: 115200bps" << Updates{Set(ReportField::BaudRate, "115200")};
    QTest::newRow("Parity") << "Parity: Even" << Updates{Set(ReportField::Parity, "Even")};
    QTest::newRow("Debug") << "Debug: YES" << Updates{};
    QTest::newRow("Local port1") << "Local port1: 8081" << Updates{Set(ReportField::LocalPort, "8081")};
    QTest::newRow("Server IP1") << "Server IP1: 10.1.2.100" << Updates{Set(ReportField::ServerIp, "10.1.2.100")};
    QTest::newRow("Server IP2") << "Server IP2: 10.1.2.101" << Updates{};
    QTest::newRow("Server port1") << "Server port1: 8082" << Updates{Set(ReportField::ServerPort, "8082")};
    QTest::newRow("Server enable1 YES") << "Server enable1: YES" << Updates{Tick(true)};
    QTest::newRow("Reset") << "Reset: 60" << Updates{Set(ReportField::ResetTime, "60")};
    QTest::newRow("Local IP") << "Local IP: 10.9.9.9" << Updates{};

    // Further cases.
    QTest::newRow("colons stay in the value") << "MAC: 02:00:00:12:34:56"
                                              << Updates{Set(ReportField::Mac, "02:00:00:12:34:56")};
    // The tick follows whether the value holds YES in capitals: "YES" and "ENABLED YES" tick it,
    // while "yes" does not.
    QTest::newRow("Server enable1 yes") << "Server enable1: yes" << Updates{Tick(false)};
    QTest::newRow("Server enable1 YES inside") << "Server enable1:ENABLED YES" << Updates{Tick(true)};
    QTest::newRow("Server enable2") << "Server enable2: YES" << Updates{};
    QTest::newRow("Baudrate 9600bps") << "Baudrate: 9600bps" << Updates{Set(ReportField::BaudRate, "9600")};
    QTest::newRow("Baudrate 9600") << "Baudrate: 9600" << Updates{Set(ReportField::BaudRate, "9600")};
    QTest::newRow("Password") << "Password: 1234" << Updates{};
    QTest::newRow("Local port2") << "Local port2: 9000" << Updates{};
    QTest::newRow("keys are case-sensitive") << "mask: 255.0.0.0" << Updates{};
    // Spaces are stripped from both ends of the value, but tabs are not: "  60 \t " keeps "60 \t".
    // The tab before the colon still lets Reset match.
    QTest::newRow("only spaces are trimmed") << "  Reset\t:  60 \t " << Updates{Set(ReportField::ResetTime, "60 \t")};
    // Within a line, text from a CR onward is dropped, so the Mask part gives nothing, and a colon
    // after the CR does not count.
    QTest::newRow("text after a CR is ignored") << "Reset: 60\rMask: 1.2.3.4" << Updates{Set(ReportField::ResetTime, "60")};
    // A line splits at its first colon only, which is why the colons in a MAC stay in the value;
    // with no colon there is no update.
    QTest::newRow("no colon") << "Reset 60" << Updates{};
    QTest::newRow("colon only after a CR") << "Reset 60\r:" << Updates{};
    // A key with nothing after the colon still gives an update, with an empty value.
    QTest::newRow("empty value") << "Reset:" << Updates{Set(ReportField::ResetTime, "")};
}

void ReportTest::line()
{
    QFETCH(QString, line);
    QFETCH(Updates, updates);
    // The CR LF is appended because text after the last line feed is not parsed; without it, every
    // row would give no update.
    const Updates parsed = ParseReport(line + QStringLiteral("\r\n"));
    // Described text first, so that a failure shows the field names and values side by side.
    QCOMPARE(Describe(parsed), Describe(updates));
    QCOMPARE(parsed, updates);
}

void ReportTest::wholeExampleInOrder()
{
    // The blank line and the lines that give no update leave no gap: the result keeps the report's
    // order for the remaining lines.
    const QString report = QStringLiteral(
        "IP : 10.1.2.3\r\n"
        "GateIP: 10.1.2.1\r\n"
        "\r\n"
        "Mask: 255.255.0.0\r\n"
        "MAC: 02-00-00-12-34-56\r\n"
        "Device ID: 7\r\n"
        "Protocol: UDP\r\n"
        "Baudrate: 115200bps\r\n"
        "Parity: Even\r\n"
        "Debug: YES\r\n"
        "Local port1: 8081\r\n"
        "Server IP1: 10.1.2.100\r\n"
        "Server IP2: 10.1.2.101\r\n"
        "Server port1: 8082\r\n"
        "Server enable1: YES\r\n"
        "Reset: 60\r\n"
        "Local IP: 10.9.9.9\r\n");
    const Updates expected{
        Set(ReportField::ConverterIp, "10.1.2.3"),  Set(ReportField::Gateway, "10.1.2.1"),
        Set(ReportField::SubnetMask, "255.255.0.0"), Set(ReportField::Mac, "02-00-00-12-34-56"),
        Set(ReportField::Protocol, "UDP"),           Set(ReportField::BaudRate, "115200"),
        Set(ReportField::Parity, "Even"),            Set(ReportField::LocalPort, "8081"),
        Set(ReportField::ServerIp, "10.1.2.100"),    Set(ReportField::ServerPort, "8082"),
        Tick(true),                                  Set(ReportField::ResetTime, "60"),
    };
    const Updates parsed = ParseReport(report);
    QCOMPARE(Describe(parsed), Describe(expected));
    QCOMPARE(parsed, expected);
}

void ReportTest::laterReportWins()
{
    // Two reports collected one after the other; applying the updates in order leaves the later.
    const Updates parsed = ParseReport(u"Reset: 60\r\nServer enable1: YES\r\n"
                                       u"Reset: 120\r\nServer enable1: NO\r\n");
    // Updates are not merged: both Reset values and both ticks stay, in arrival order, so whoever
    // applies them ends on the later ones.
    const Updates expected{Set(ReportField::ResetTime, "60"), Tick(true),
                           Set(ReportField::ResetTime, "120"), Tick(false)};
    QCOMPARE(Describe(parsed), Describe(expected));
}

void ReportTest::onlyTextUpToTheLastLineFeedIsParsed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Updates>("updates");

    // Text after the last line feed, here all of it, is left unparsed.
    QTest::newRow("no line feed at all") << "Reset: 60" << Updates{};
    // A bare LF ends a line just as CR LF does.
    QTest::newRow("line without CR") << "Reset: 60\n" << Updates{Set(ReportField::ResetTime, "60")};
    QTest::newRow("tail after the last line feed")
        << "Reset: 60\r\nMask: 255.0.0.0" << Updates{Set(ReportField::ResetTime, "60")};
    // The pieces here are a lone CR, an empty line, ":" and "X"; none of them gives an update.
    QTest::newRow("one-character heads are skipped") << "\r\n\n:\nX\n" << Updates{};
    QTest::newRow("empty") << "" << Updates{};
}

void ReportTest::onlyTextUpToTheLastLineFeedIsParsed()
{
    QFETCH(QString, text);
    QFETCH(Updates, updates);
    QCOMPARE(Describe(ParseReport(text)), Describe(updates));
}

void ReportTest::wholeReportAsAValue()
{
    // The same line rules, every field the report names, the later line winning; what the
    // converter tells about itself included, a password never.
    const ConverterReport report = ReadReport(u"IP : 10.1.2.3\r\nDevice ID: 7\r\nDebug: YES\r\n"
                                              u"Password: 1234\r\nServer IP2: 10.1.2.101\r\n"
                                              u"Server enable1: YES\r\nReset: 60\r\nReset: 120\r\n"
                                              u"Local IP: 10.9.9.9\r\n");
    // find returns a pointer to the kept update for a field, or null when the report never named
    // it, as the Gateway check shows.
    const auto value = [&report](ReportField field) {
        const FieldUpdate *update = report.find(field);
        return update ? update->value : QStringLiteral("(none)");
    };
    QCOMPARE(value(ReportField::ConverterIp), QStringLiteral("10.1.2.3"));
    QCOMPARE(value(ReportField::DeviceId), QStringLiteral("7"));
    QCOMPARE(value(ReportField::Debug), QStringLiteral("YES"));
    QCOMPARE(value(ReportField::ServerIp2), QStringLiteral("10.1.2.101"));
    // There are two Reset lines, and the later one, 120, is kept.
    QCOMPARE(value(ReportField::ResetTime), QStringLiteral("120"));
    QCOMPARE(value(ReportField::Gateway), QStringLiteral("(none)"));
    QVERIFY(report.find(ReportField::ClientMode)->checked);
    // Password and Local IP are never kept, so a report of only those two lines is empty.
    QVERIFY(ReadReport(u"Password: 1234\r\nLocal IP: 10.9.9.9\r\n").isEmpty());
}

void ReportTest::keptTailIsBoundedAndWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("atMost");
    QTest::addColumn<QString>("kept");
    // Each IP line is 13 characters with its line feed, so the two-line text below is 26.
    QTest::newRow("short enough") << "IP : 1.1.1.1\n" << 20 << "IP : 1.1.1.1\n";
    // The cut falls inside "IP : 1.1.1.1": that line goes whole, or "1.1.1.1" would stay.
    QTest::newRow("cut inside a line") << "IP : 1.1.1.1\nIP : 2.2.2.2\n" << 20 << "IP : 2.2.2.2\n";
    // With atMost 13, the cut lands just after the first line feed, so the same 13 characters
    // stay.
    QTest::newRow("cut right after a line break") << "IP : 1.1.1.1\nIP : 2.2.2.2\n" << 13 << "IP : 2.2.2.2\n";
    // There is no line break at all, so nothing can be kept whole and all 24 characters go.
    QTest::newRow("no whole line fits") << "xxxxxxxxxxxxxxxxxxxxxxxx" << 10 << "";
}

void ReportTest::keptTailIsBoundedAndWhole()
{
    QFETCH(QString, text);
    QFETCH(int, atMost);
    QFETCH(QString, kept);
    // The size is taken first because KeepReportTail shortens text in place and returns how many
    // characters it removed.
    const qsizetype size = text.size();
    QCOMPARE(KeepReportTail(text, atMost), size - kept.size());
    QCOMPARE(text, kept);
}

QTEST_GUILESS_MAIN(ReportTest)
#include "tst_report.moc"
