/*
 * Runs the read command of the built tool against a simulated converter and checks both output
 * forms field by field. It then checks how the command line refuses bad arguments and how it
 * answers --help and --version. Each case starts a simulator on COM1 inside a DeviceDir, runs the
 * tool through RunCtl, and inspects its exit code, standard output and standard error. The
 * simulator's own log of received commands shows what reached the wire.
 */
#include "CtlRun.h"
#include "DeviceDir.h"
#include "SimConverter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// read against the simulator, field by field, and the usage of the command line.
class CtlReadTest : public QObject
{
    Q_OBJECT
private slots:
    void readPrintsEveryField_data();
    void readPrintsEveryField();
    void usageErrors_data();
    void usageErrors();
    void helpAndVersion();
};

namespace {
// Settings unlike the factory's, so that every field shows it was read.
const QStringList SimSettings{"--ip", "10.1.2.3", "--gateway", "10.1.2.1", "--mask", "255.255.0.0",
                              "--mac", "02-00-00-12-34-56", "--local-port", "8081", "--protocol", "UDP",
                              "--reset-time", "60", "--server-ip", "10.1.2.100", "--server-port", "8082",
                              "--client-mode"};
} // namespace

void CtlReadTest::readPrintsEveryField_data()
{
    // Each row adds options to the same read command: an empty list asks for the plain "key:
    // value" form, and --json asks for the JSON form.
    QTest::addColumn<QStringList>("options");
    QTest::newRow("plain") << QStringList{};
    QTest::newRow("json") << QStringList{"--json"};
}

void CtlReadTest::readPrintsEveryField()
{
    QFETCH(QStringList, options);
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, SimSettings), qPrintable(sim.errorString()));

    const CtlRun run = RunCtl(QStringList{"read", "--port", "COM1"} + options);
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, 0);
    // baud_rate, parity, device_id, debug and server_ip2 are not in SimSettings, so the values
    // expected for them are the simulator's own; every other line echoes an option passed above.
    if (options.isEmpty()) {
        QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("converter_ip: 10.1.2.3\n"
                                                            "gateway: 10.1.2.1\n"
                                                            "subnet_mask: 255.255.0.0\n"
                                                            "local_port: 8081\n"
                                                            "protocol: UDP\n"
                                                            "mac: 02-00-00-12-34-56\n"
                                                            "baud_rate: 9600\n"
                                                            "parity: None\n"
                                                            "reset_minutes: 60\n"
                                                            "server_ip: 10.1.2.100\n"
                                                            "server_port: 8082\n"
                                                            "client_mode: true\n"
                                                            "device_id: 3915\n"
                                                            "debug: NO\n"
                                                            "server_ip2: 0.0.0.0\n"));
    } else {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonObject expected{{"converter_ip", "10.1.2.3"}, {"gateway", "10.1.2.1"},
                                   {"subnet_mask", "255.255.0.0"}, {"local_port", 8081},
                                   {"protocol", "UDP"}, {"mac", "02-00-00-12-34-56"},
                                   {"baud_rate", 9600}, {"parity", "None"},
                                   {"reset_minutes", 60}, {"server_ip", "10.1.2.100"},
                                   {"server_port", 8082}, {"client_mode", true},
                                   {"device_id", "3915"}, {"debug", "NO"}, {"server_ip2", "0.0.0.0"}};
        const QJsonObject read = document.object();
        // keys() of a QJsonObject come sorted, so this checks that the same set of fields is
        // present, not their order; the loop then compares each value and names the failing key.
        QCOMPARE(read.keys(), expected.keys());
        for (const QString &key : expected.keys())
            QVERIFY2(read.value(key) == expected.value(key), qPrintable(key));
    }
    // The connection note goes to standard error, which keeps standard output to the settings
    // alone, as the exact comparison above requires.
    QVERIFY2(run.err.contains(QStringLiteral("Connected: COM1 9600 None.")), qPrintable(run.err));
    // A read sends exactly these two commands and nothing that would change the converter.
    QCOMPARE(sim.commands(), QByteArrayList({"CONNECT", "IPCONFIG"}));
}

void CtlReadTest::usageErrors_data()
{
    // Each row holds arguments that must be refused and a fragment of the message expected for
    // them.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no command") << QStringList{} << "a command is needed";
    QTest::newRow("unknown command") << QStringList{"reset"} << "unknown command";
    QTest::newRow("no port") << QStringList{"read"} << "--port is needed";
    QTest::newRow("not a port") << QStringList{"read", "--port", "ttyS0"} << "COMn or a device path";
    QTest::newRow("speed not in the list") << QStringList{"detect", "--port", "COM1", "--speed", "9601"} << "--speed must be one of";
    QTest::newRow("option of another command") << QStringList{"read", "--port", "COM1", "--set", "gateway=1.2.3.4"} << "--set belongs to write";
    QTest::newRow("set without a value") << QStringList{"write", "--port", "COM1", "--set", "gateway"} << "KEY=VALUE";
    QTest::newRow("provision without a journal") << QStringList{"provision", "--port", "COM1"} << "--journal is needed";
    // Write takes one port, while provision's synopsis allows --port more than once, as the help
    // test shows.
    QTest::newRow("two ports for write") << QStringList{"write", "--port", "COM1", "--port", "COM2"} << "--port may be given once";
    // The other provision arguments are valid here, so the refusal comes from the count alone.
    QTest::newRow("count of 0") << QStringList{"provision", "--port", "COM1", "--journal", "j", "--count", "0"} << "--count must be";
    QTest::newRow("restart timeout of 0") << QStringList{"write", "--port", "COM1", "--restart-timeout", "0"} << "--restart-timeout";
}

void CtlReadTest::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const CtlRun run = RunCtl(arguments);
    QVERIFY(run.finished);
    // Every usage error exits with 1 and prints the read synopsis on standard error, whatever
    // command was asked for, while standard output stays empty.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("vx3915-ctl read   --port PORT [--json]")), qPrintable(run.err));
    QCOMPARE(run.out, QByteArray());
}

void CtlReadTest::helpAndVersion()
{
    // Help is not an error: it goes to standard output with exit code 0 and lists the synopsis of
    // write, provision and journal export.
    const CtlRun help = RunCtl({"--help"});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.contains("vx3915-ctl write  --port PORT [FILE|-] [--set KEY=VALUE]... [--no-verify] [--force] "
                              "[--dry-run]\n"));
    QVERIFY(help.out.contains("vx3915-ctl provision --port PORT [--port PORT]... --journal FILE|DATABASE [TEMPLATE|-]\n"));
    QVERIFY(help.out.contains("vx3915-ctl journal export JOURNAL [--csv]\n"));
    const CtlRun version = RunCtl({"--version"});
    QCOMPARE(version.exitCode, 0);
    // Only the name and the major version are checked, so a minor release does not break this
    // test.
    QVERIFY(version.out.startsWith("vx3915-ctl 1."));
}

QTEST_GUILESS_MAIN(CtlReadTest)
#include "tst_ctl_read.moc"
