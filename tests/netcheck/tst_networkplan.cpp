/*
 * Tests the network check's decisions with a parsed report and a fixed list of local addresses,
 * and never a socket. PlanNetworkCheck turns a report plus this machine's addresses into either a
 * plan, with mode, unit and bench endpoints, or a refusal text. HasAddressInSubnet uses the plan's
 * unit address and mask. MakeNetworkProbe draws from a supplied number source. ParseCommandLine
 * reads the --check-network option, and DoneLine carries NetworkJson's object into the journal.
 * ReportWith edits FullReport line by line, so each case changes only the settings it names.
 */
#include "FullReport.h"
#include "ctl/cli/CommandLine.h"
#include "journal/JournalLines.h"
#include "netcheck/NetworkPlan.h"
#include "netcheck/NetworkProbe.h"
#include "netcheck/NetworkTexts.h"
#include "protocol/Frames.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// The network check's decisions: which way it goes, what it refuses, its probes and its
// option, without a port or a socket.
class NetworkPlanTest : public QObject
{
    Q_OBJECT
private slots:
    void theSettingsChooseTheWay_data();
    void theSettingsChooseTheWay();
    void aServerNotOnThisMachineIsRefused_data();
    void aServerNotOnThisMachineIsRefused();
    void theSubnetIsLookedForByTheUnitsMask_data();
    void theSubnetIsLookedForByTheUnitsMask();
    void probesArePrintableAndNeverACommand();
    void theOptionTakesItsValueOnlyAfterEquals_data();
    void theOptionTakesItsValueOnlyAfterEquals();
    void theDoneLineCarriesTheNetworkObject();
};

namespace {

// FullReport (UDP, a client of 10.1.2.100:8082, port 8081 on 10.1.2.3/16) with these lines
// in place of its own.
QByteArray ReportWith(const QList<QPair<QByteArray, QByteArray>> &lines)
{
    QByteArray text = FullReport;
    for (const auto &[key, value] : lines) {
        // The search includes the leading CR LF and the colon, so a key that is only the start of
        // a longer key does not match. Each key must follow a line break in FullReport.
        const qsizetype at = text.indexOf("\r\n" + key + ':');
        const qsizetype end = text.indexOf("\r\n", at + 2);
        // Starts after the CR LF and stops before the next one, so only the key's own line is
        // rewritten and the line breaks stay. For example, {"Protocol", "TCP"} turns that line
        // into "Protocol: TCP".
        text.replace(at + 2, end - at - 2, key + ": " + value);
    }
    return text;
}

// This is the only local address given to planning and to the subnet checks.
const QList<LocalAddress> Bench{{0x0a010264, 0xffff0000}}; // 10.1.2.100/16

Ipv4 Ip(const char *text)
{
    // Dereferences the optional without a check, so it is only called with well-formed literals.
    return *ParseIpv4(QString::fromLatin1(text));
}

} // namespace

void NetworkPlanTest::theSettingsChooseTheWay_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("bench"); // address:port the bench listens at; empty when it does not

    // TCP with client mode off makes the unit a server. The bench has no listening address here,
    // so the row leaves it empty.
    QTest::newRow("TCP, client mode off") << ReportWith({{"Protocol", "TCP"}, {"Server enable1", "NO"}})
                                          << int(NetworkMode::TcpServer) << QString();
    QTest::newRow("TCP, client mode on") << ReportWith({{"Protocol", "TCP"}}) << int(NetworkMode::TcpClient)
                                         << "10.1.2.100:8082";
    // With UDP, Server enable1 does not matter: the bench listens at the server IP and port in
    // both cases.
    QTest::newRow("UDP, client mode on or off") << ReportWith({{"Server enable1", "NO"}}) << int(NetworkMode::Udp)
                                                << "10.1.2.100:8082";
}

void NetworkPlanTest::theSettingsChooseTheWay()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, mode);
    QFETCH(QString, bench);
    // An empty plan means a refusal, and the refusal text becomes the failure message.
    const NetworkPlanOrRefusal planned = PlanNetworkCheck(protocol::ReadReport(QString::fromLatin1(settings)), Bench);
    QVERIFY2(planned.plan, qPrintable(planned.refusal));
    QCOMPARE(int(planned.plan->mode), mode);
    QCOMPARE(planned.plan->unitAddress, Ip("10.1.2.3"));
    QCOMPARE(planned.plan->unitPort, quint16(8081));
    QCOMPARE(planned.plan->unitMask, Ip("255.255.0.0"));
    // The bench endpoint is compared as "address:port" text, and only for rows that name one.
    if (!bench.isEmpty())
        QCOMPARE(Ipv4Text(planned.plan->benchAddress) + ':' + QString::number(planned.plan->benchPort), bench);
}

void NetworkPlanTest::aServerNotOnThisMachineIsRefused_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("TCP client of another machine")
        << ReportWith({{"Protocol", "TCP"}, {"Server IP1", "10.1.2.101"}})
        << "the unit connects as a TCP client to server_ip 10.1.2.101, which is not an address of this machine";
    QTest::newRow("UDP to another machine") << ReportWith({{"Server IP1", "10.1.2.101"}})
                                            << "the unit sends its UDP data to server_ip 10.1.2.101";
    // A mask of only two parts cannot be read, so the refusal names the three fields a plan needs.
    QTest::newRow("no mask") << ReportWith({{"Mask", "255.255"}}) << "converter_ip, subnet_mask or local_port";
}

void NetworkPlanTest::aServerNotOnThisMachineIsRefused()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, refusal);
    const NetworkPlanOrRefusal planned = PlanNetworkCheck(protocol::ReadReport(QString::fromLatin1(settings)), Bench);
    QVERIFY(!planned.plan);
    // Uses contains, so each row gives only a distinctive part of the refusal.
    QVERIFY2(planned.refusal.contains(refusal), qPrintable(planned.refusal));
}

void NetworkPlanTest::theSubnetIsLookedForByTheUnitsMask_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("found");

    QTest::newRow("same /24") << "10.1.2.3" << "255.255.255.0" << true;
    // The unit's mask decides, not the bench's /16.
    QTest::newRow("bench's /16, unit's /24") << "10.1.3.3" << "255.255.255.0" << false;
    QTest::newRow("unit's /8 holds the bench") << "10.9.9.9" << "255.0.0.0" << true;
    // A loopback unit address counts as this machine, even though Bench holds no 127.x address.
    QTest::newRow("loopback is this machine") << "127.39.0.19" << "255.255.255.0" << true;
}

void NetworkPlanTest::theSubnetIsLookedForByTheUnitsMask()
{
    QFETCH(QString, unit);
    QFETCH(QString, mask);
    QFETCH(bool, found);
    // Only the address and the mask are set. The other fields keep their defaults.
    NetworkPlan plan;
    plan.unitAddress = *ParseIpv4(unit);
    plan.unitMask = *ParseIpv4(mask);
    QCOMPARE(HasAddressInSubnet(plan, Bench), found);
}

void NetworkPlanTest::probesArePrintableAndNeverACommand()
{
    quint32 next = 0;
    // The counter stands in for the probe's number source. It hands out 0, then 1, so the two
    // probes come from different numbers and the test gives the same result on every run.
    const auto counting = [&next] { return next++; };
    const QByteArray first = MakeNetworkProbe(counting);
    const QByteArray second = MakeNetworkProbe(counting);
    for (const QByteArray &probe : {first, second}) {
        QCOMPARE(probe.size(), networkProbeSize);
        // Every byte must be a visible ASCII character: no space, no control byte, nothing above
        // 0x7e.
        for (const char byte : probe)
            QVERIFY2(byte > ' ' && byte < 0x7f, probe.toHex().constData());
        // A probe must not begin with the first byte of the frame lead-in, so it never starts like
        // a command frame.
        QVERIFY(!probe.startsWith(protocol::FrameLeadIn().left(1)));
    }
    // The counter gives each probe a different number, and the two probes must differ.
    QVERIFY(first != second);
}

void NetworkPlanTest::theOptionTakesItsValueOnlyAfterEquals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("error");

    // A bare option means 10 seconds, kept as 10000 ms.
    QTest::newRow("default") << QStringList{"write", "--port", "COM1", "--check-network"} << 10000 << QString();
    // A value is read as seconds, so 2.5 becomes 2500 ms.
    QTest::newRow("seconds") << QStringList{"provision", "--port", "COM1", "--journal", "j", "--check-network=2.5"}
                             << 2500 << QString();
    // The next argument is the settings file, not the option's value.
    QTest::newRow("no value without =") << QStringList{"write", "--port", "COM1", "--check-network", "3"} << 10000
                                        << QString();
    // The ms column is 0 where an error is expected and is not compared there.
    QTest::newRow("empty value") << QStringList{"write", "--port", "COM1", "--check-network="} << 0
                                 << "--check-network= needs a value";
    QTest::newRow("too short") << QStringList{"write", "--port", "COM1", "--check-network=0.5"} << 0
                               << "--check-network must be a number of seconds from 1 to 3600";
    QTest::newRow("with --dry-run") << QStringList{"write", "--port", "COM1", "--dry-run", "--check-network"} << 0
                                    << "--dry-run and --check-network cannot go together";
    QTest::newRow("read") << QStringList{"read", "--port", "COM1", "--check-network"} << 0
                          << "--check-network belongs to write and provision";
}

void NetworkPlanTest::theOptionTakesItsValueOnlyAfterEquals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, ms);
    QFETCH(QString, error);
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    // The error must begin with the expected text, and success rows must give no error at all.
    QVERIFY2(parsed.error.startsWith(error) && (error.isEmpty() == parsed.error.isEmpty()), qPrintable(parsed.error));
    if (error.isEmpty())
        QCOMPARE(parsed.options.checkNetworkMs, ms);
}

void NetworkPlanTest::theDoneLineCarriesTheNetworkObject()
{
    NetworkTimes times;
    times.mode = NetworkMode::Udp;
    times.toSerialMs = 31;
    times.toNetworkMs = 28;
    // The before and after reports are empty objects. Only the network object is under test.
    const QByteArray line = DoneLine({7, "COM1", "3915", {}}, "{}", "{}", NetworkJson(times), QDateTime::currentDateTime());
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    QCOMPARE(object.value("event").toString(), QStringLiteral("done"));
    const QJsonObject network = object.value("network").toObject();
    QCOMPARE(network.value("mode").toString(), QStringLiteral("UDP"));
    // UDP has no connection to time.
    QVERIFY(!network.contains("connection_ms"));
    // toSerialMs is written as network_to_serial_ms and toNetworkMs as serial_to_network_ms.
    QCOMPARE(network.value("network_to_serial_ms").toInt(), 31);
    QCOMPARE(network.value("serial_to_network_ms").toInt(), 28);
}

QTEST_GUILESS_MAIN(NetworkPlanTest)
#include "tst_networkplan.moc"
