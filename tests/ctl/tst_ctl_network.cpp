/*
 * Runs the control program's write and provision commands with --check-network against simulated
 * converters and asserts on exit status, standard error and journal lines. Each test builds a
 * DeviceDir, starts one or two SimConverter instances on its COM ports, and runs the program
 * through RunCtl, ProvisionProcess or a bare QProcess. It then reads the frames each simulator
 * recorded to tell what was and was not sent. The statuses checked are 0 for a pass, 7 for a
 * failed check, 2 for a refusal before sending and 130 after SIGINT.
 */
#include "CtlRun.h"
#include "DeviceDir.h"
#include "ProvisionProcess.h"
#include "SimConverter.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// --check-network against the simulator's network side, on loopback addresses of their own
// (127.39.x.y), so that parallel tests never meet.
class CtlNetworkTest : public QObject
{
    Q_OBJECT
private slots:
    void eachModePassesAtTheNewSettings_data();
    void eachModePassesAtTheNewSettings();
    void eachFailureNamesItsStepAndCause_data();
    void eachFailureNamesItsStepAndCause();
    void aServerNotOnThisMachineIsRefusedBeforeSending_data();
    void aServerNotOnThisMachineIsRefusedBeforeSending();
    void aWriteThatChangesNothingStillChecks();
    void provisionJournalsTheCheck_data();
    void provisionJournalsTheCheck();
    void provisionLinesShareTheServerSocket_data();
    void provisionLinesShareTheServerSocket();
    void aSignalEndsTheCheckAtOnce();
    void theSimulatorBindsTheNetAddressWhateverItsSettings();

private:
    // One temporary directory serves the whole test object, so each journal written into it needs
    // a name of its own; the data-driven tests build that name from the row's data tag.
    QTemporaryDir files_;
};

namespace {

// Extra simulator options, added to every simulator start in this file.
const QStringList QuickRestart{"--restart-ms", "500"};

// True when any recorded frame is a RESET command, and false for an empty list; the tests use its
// absence to show that the converter was not restarted.
bool SentReset(const QList<SimFrame> &frames)
{
    for (const SimFrame &frame : frames) {
        if (frame.command == "RESET")
            return true;
    }
    return false;
}

} // namespace

// Each row gives the --set values to write, the connection line expected on standard error, and
// extra write options. TCP server names converter_ip:local_port and TCP client names both ends.
// UDP names server_ip:server_port to converter_ip:local_port, and its expected line has no " in "
// time after it.
void CtlNetworkTest::eachModePassesAtTheNewSettings_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QStringList>("options");

    QTest::newRow("TCP server") << QStringList{"converter_ip=127.39.1.19", "local_port=18101"}
                                << "network: TCP connection to 127.39.1.19:18101 in " << QStringList();
    // The probes must cross at the new speed and parity, not the old.
    QTest::newRow("TCP server at 57600 Even")
        << QStringList{"converter_ip=127.39.2.19", "local_port=18102", "baud_rate=57600", "parity=Even"}
        << "network: TCP connection to 127.39.2.19:18102 in " << QStringList();
    QTest::newRow("TCP client") << QStringList{"converter_ip=127.39.3.19", "client_mode=true", "server_ip=127.39.3.8",
                                               "server_port=18103"}
                                << "network: TCP connection from 127.39.3.19 to 127.39.3.8:18103 in " << QStringList();
    QTest::newRow("UDP") << QStringList{"converter_ip=127.39.4.19", "local_port=18104", "protocol=UDP",
                                        "server_ip=127.39.4.8", "server_port=18114"}
                         << "network: UDP from 127.39.4.8:18114 to 127.39.4.19:18104" << QStringList();
    // --no-verify skips the read-back, not the check.
    QTest::newRow("TCP server, --no-verify") << QStringList{"converter_ip=127.39.5.19", "local_port=18105"}
                                             << "network: TCP connection to 127.39.5.19:18105 in " << QStringList{"--no-verify"};
}

void CtlNetworkTest::eachModePassesAtTheNewSettings()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, connection);
    QFETCH(QStringList, options);
    DeviceDir devices;
    SimConverter sim;
    // A failed start stops the test here, with the simulator's own error text.
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));

    // The number after --check-network is in seconds: the failure rows pass 1 and expect "within 1
    // s". The options go before the --set pairs.
    QStringList arguments = QStringList{"write", "--port", "COM1", "--check-network=5"} + options;
    for (const QString &setting : settings)
        arguments << "--set" << setting;
    const CtlRun run = RunCtl(arguments);
    QVERIFY2(run.finished, qPrintable(run.err));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.err.contains(connection), qPrintable(run.err));
    // Both directions must carry a 16-byte probe; a missing line means that half of the check did
    // not pass.
    QVERIFY2(run.err.contains("network: 16 bytes network -> serial in "), qPrintable(run.err));
    QVERIFY2(run.err.contains("network: 16 bytes serial -> network in "), qPrintable(run.err));
    // After the read-back, never instead of it.
    QCOMPARE(run.err.contains("Verified:"), !options.contains("--no-verify"));
    // With --no-verify, indexOf("Verified:") is -1, which is below any found index, so this check
    // holds in both cases and fails only when the read-back line comes after the network lines.
    QVERIFY(run.err.indexOf("Verified:") < run.err.indexOf("network:"));
    // A pass must also print no warning line.
    QVERIFY2(!run.err.contains("warning:"), qPrintable(run.err));
}

// Each row gives simulator options, the settings to write, and the text that must name the failing
// step and its cause. The --no-network rows fail at the connection or at the UDP probe. The
// --drop-network-data row fails later, at the network -> serial probe.
void CtlNetworkTest::eachFailureNamesItsStepAndCause_data()
{
    QTest::addColumn<QStringList>("simOptions");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("failure");

    QTest::newRow("refused") << QStringList{"--no-network"}
                             << QStringList{"converter_ip=127.39.11.19", "local_port=18111"}
                             << "network: TCP connection to 127.39.11.19:18111 failed: connection refused";
    QTest::newRow("unit never connects")
        << QStringList{"--no-network"}
        << QStringList{"converter_ip=127.39.12.19", "client_mode=true", "server_ip=127.39.12.8", "server_port=18112"}
        << "failed: timeout: the unit did not connect to 127.39.12.8:18112 within 1 s";
    QTest::newRow("data dropped network to serial")
        << QStringList{"--drop-network-data"} << QStringList{"converter_ip=127.39.13.19", "local_port=18113"}
        << "network: 16 bytes network -> serial failed: probe not received: nothing came on the serial line";
    QTest::newRow("nothing listening for UDP")
        << QStringList{"--no-network"}
        << QStringList{"converter_ip=127.39.14.19", "protocol=UDP", "server_ip=127.39.14.8", "server_port=18114"}
        << "network: 16 bytes network -> serial failed: probe not received: nothing came";
}

void CtlNetworkTest::eachFailureNamesItsStepAndCause()
{
    QFETCH(QStringList, simOptions);
    QFETCH(QStringList, settings);
    QFETCH(QString, failure);
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart + simOptions), qPrintable(sim.errorString()));

    // A 1-second limit keeps the rows that end in a timeout short.
    QStringList arguments{"write", "--port", "COM1", "--check-network=1"};
    for (const QString &setting : settings)
        arguments << "--set" << setting;
    const CtlRun run = RunCtl(arguments);
    QVERIFY2(run.finished, qPrintable(run.err));
    // 7 is the status for a failed network check, and the last line of standard error must say so
    // as well.
    QCOMPARE(run.exitCode, 7);
    QVERIFY2(run.err.contains(failure), qPrintable(run.err));
    QVERIFY2(run.err.trimmed().endsWith("the unit did not pass the network check."), qPrintable(run.err));
}

// Rows for the two modes that use server_ip; both must be refused when that address is not one of
// this machine's.
void CtlNetworkTest::aServerNotOnThisMachineIsRefusedBeforeSending_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("clientMode");
    QTest::newRow("TCP client") << "TCP" << "true";
    QTest::newRow("UDP") << "UDP" << "false";
}

void CtlNetworkTest::aServerNotOnThisMachineIsRefusedBeforeSending()
{
    QFETCH(QString, protocol);
    QFETCH(QString, clientMode);
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart), qPrintable(sim.errorString()));

    // A documentation address: refused before anything, so never reached.
    const CtlRun run = RunCtl({"write", "--port", "COM1", "--check-network", "--set", "converter_ip=127.39.21.19",
                               "--set", "protocol=" + protocol, "--set", "client_mode=" + clientMode, "--set",
                               "server_ip=192.0.2.8"});
    QVERIFY2(run.finished, qPrintable(run.err));
    // 2 is the refusal status: the plan is rejected before any write.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains("server_ip 192.0.2.8, which is not an address of this machine"), qPrintable(run.err));
    QVERIFY2(run.err.contains("Nothing was sent."), qPrintable(run.err));
    // Only CONNECT and IPCONFIG may reach the simulator, so reading the unit's settings is
    // allowed. Any other command, RESET included, would mean something was sent, and the offending
    // command is printed.
    QVERIFY(!SentReset(sim.frames()));
    for (const SimFrame &frame : sim.frames())
        QVERIFY2(frame.command == "CONNECT" || frame.command == "IPCONFIG", frame.command.constData());
}

void CtlNetworkTest::aWriteThatChangesNothingStillChecks()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart + QStringList{"--ip", "127.39.31.19", "--local-port", "18131"}),
             qPrintable(sim.errorString()));

    const CtlRun run = RunCtl({"write", "--port", "COM1", "--check-network=5", "--set", "converter_ip=127.39.31.19"});
    QVERIFY2(run.finished, qPrintable(run.err));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.err.contains("Nothing to change"), qPrintable(run.err));
    QVERIFY2(run.err.contains("network: 16 bytes serial -> network in "), qPrintable(run.err));
    QVERIFY(!SentReset(sim.frames()));
}

// The "done" row passes; the "failed" row loses the network data, so the unit fails with status 7.
void CtlNetworkTest::provisionJournalsTheCheck_data()
{
    QTest::addColumn<QStringList>("simOptions");
    QTest::addColumn<QString>("event");
    QTest::newRow("passed") << QStringList() << "done";
    QTest::newRow("data dropped") << QStringList{"--drop-network-data"} << "failed";
}

void CtlNetworkTest::provisionJournalsTheCheck()
{
    QFETCH(QStringList, simOptions);
    QFETCH(QString, event);
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart + simOptions), qPrintable(sim.errorString()));
    // The journal is named by the row's data tag, so the two rows write separate files in the
    // shared directory.
    const QString journal = files_.filePath(QStringLiteral("%1.jsonl").arg(QTest::currentDataTag()));

    ProvisionProcess run({"--port", "COM1", "--journal", journal, "--set", "converter_ip=127.39.41.19", "--set",
                          "local_port=18141", "--count", "1", "--check-network=2"});
    if (event == QLatin1String("failed")) {
        // A failed unit leaves the run waiting for the next one: the operator ends it.
        QVERIFY2(run.waitFor("unit 1 failed (exit status 7)"), qPrintable(run.err()));
        ::kill(pid_t(run.pid()), SIGINT);
    }
    QVERIFY2(run.finish(), qPrintable(run.err()));
    // The journal's last line holds the unit's outcome.
    const QList<QJsonObject> lines = JournalObjects(journal);
    QVERIFY2(!lines.isEmpty(), qPrintable(run.err()));
    const QJsonObject last = lines.last();
    QCOMPARE(last.value("event").toString(), event);
    // A passed unit's done line carries a network object with the mode and three millisecond
    // times, each a non-negative number. A failed unit's line carries status 7 and the failure
    // reason instead, and no network object.
    if (event == QLatin1String("done")) {
        QCOMPARE(run.exitCode(), 0);
        const QJsonObject network = last.value("network").toObject();
        QCOMPARE(network.value("mode").toString(), QStringLiteral("TCP server"));
        for (const char *time : {"connection_ms", "network_to_serial_ms", "serial_to_network_ms"})
            QVERIFY2(network.value(time).isDouble() && network.value(time).toInteger() >= 0, time);
    } else {
        QCOMPARE(last.value("status").toInt(), 7);
        QVERIFY2(last.value("reason").toString().contains("network -> serial failed: probe not received"),
                 qPrintable(last.value("reason").toString()));
        QVERIFY(!last.contains("network"));
    }
}

// Rows for the modes in which both lines meet at one server_ip:server_port; mode is also the name
// expected in the done line's network object.
void CtlNetworkTest::provisionLinesShareTheServerSocket_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("mode");
    QTest::newRow("TCP client") << QStringList{"client_mode=true", "server_ip=127.39.51.8", "server_port=18151"}
                                << "TCP client";
    QTest::newRow("UDP") << QStringList{"protocol=UDP", "server_ip=127.39.52.8", "server_port=18152"} << "UDP";
}

// Two units checked at once on one server_ip:server_port: the unit on COM1 never answers on the
// network, so its line holds the bench's socket while the other line checks its own unit there.
void CtlNetworkTest::provisionLinesShareTheServerSocket()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, mode);
    DeviceDir devices;
    SimConverter silent;
    SimConverter working;
    QVERIFY2(silent.startAsCom(devices, 1, QuickRestart + QStringList{"--no-network"}), qPrintable(silent.errorString()));
    QVERIFY2(working.startAsCom(devices, 2, QuickRestart), qPrintable(working.errorString()));
    const QString journal = files_.filePath(QStringLiteral("shared-%1.jsonl").arg(QTest::currentDataTag()));
    // Each row starts its address sequence in its own block, so the two rows never share converter
    // addresses.
    const QString firstAddress = mode == QLatin1String("UDP") ? "127.39.52.21" : "127.39.51.21";

    QStringList arguments{"--port", "COM1", "--port", "COM2", "--journal", journal, "--next",
                          "converter_ip=" + firstAddress, "--check-network=5"};
    for (const QString &setting : settings)
        arguments << "--set" << setting;
    ProvisionProcess run(arguments);
    // The silent unit's failure and the working unit's pass may come in either order; each wait
    // allows up to 60 s.
    QVERIFY2(run.waitFor("failed (exit status 7)", 1, 60000), qPrintable(run.err()));
    QVERIFY2(run.waitFor(" done (", 1, 60000), qPrintable(run.err()));
    ::kill(pid_t(run.pid()), SIGINT);
    QVERIFY2(run.finish(), qPrintable(run.err()));
    QStringList outcomes;
    for (const QJsonObject &line : JournalObjects(journal)) {
        const QString event = line.value("event").toString();
        if (event == QLatin1String("done"))
            QCOMPARE(line.value("network").toObject().value("mode").toString(), mode);
        // Reserved lines are skipped. A done line has no status, so toInt gives 0 and it reads
        // "COM2 done 0". Sorting makes the comparison independent of which line finished first.
        if (event != QLatin1String("reserved"))
            outcomes << line.value("port").toString() + ' ' + event + ' ' + QString::number(line.value("status").toInt());
    }
    outcomes.sort();
    QCOMPARE(outcomes, (QStringList{"COM1 failed 7", "COM2 done 0"}));
}

void CtlNetworkTest::aSignalEndsTheCheckAtOnce()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1, QuickRestart + QStringList{"--no-network"}), qPrintable(sim.errorString()));

    // A unit that never connects, and a check that would wait a minute for it.
    QProcess ctl;
    // The program path comes from the VX3915_CTL environment variable. The process is driven
    // directly, so its standard error can be read while it runs and the signal can be timed.
    ctl.start(qEnvironmentVariable("VX3915_CTL"),
              {"write", "--port", "COM1", "--check-network=60", "--set", "converter_ip=127.39.71.19", "--set",
               "client_mode=true", "--set", "server_ip=127.39.71.8", "--set", "server_port=18171"});
    QString err;
    QDeadlineTimer verified(60000);
    // Standard error is polled in 100 ms steps until the read-back line appears, which shows that
    // the write is over. The loop also ends after 60 s or when the program exits early; the next
    // check then fails and prints what was read.
    while (!err.contains("Verified:") && !verified.hasExpired() && ctl.state() != QProcess::NotRunning) {
        ctl.waitForReadyRead(100);
        err += QString::fromLocal8Bit(ctl.readAllStandardError());
    }
    QVERIFY2(err.contains("Verified:"), qPrintable(err));
    // The timer starts just before the signal, so it measures only how long the program takes to
    // stop.
    QElapsedTimer stopping;
    stopping.start();
    ::kill(pid_t(ctl.processId()), SIGINT);
    QVERIFY(ctl.waitForFinished(30000));
    // Far less than the minute the check would have waited.
    QVERIFY2(stopping.elapsed() < 20000, qPrintable(QString::number(stopping.elapsed())));
    err += QString::fromLocal8Bit(ctl.readAllStandardError());
    // 130 is the status the program gives after SIGINT.
    QCOMPARE(ctl.exitCode(), 130);
    QVERIFY2(err.trimmed().endsWith("the network check did not finish."), qPrintable(err));
}

void CtlNetworkTest::theSimulatorBindsTheNetAddressWhateverItsSettings()
{
    // Its own address stays the factory's, which is not on this machine.
    SimConverter sim;
    QVERIFY2(sim.start({"--net-address", "127.39.81.19", "--local-port", "18181"}), qPrintable(sim.errorString()));
    // Each attempt aborts the previous socket and retries with a 1 s wait, for up to 10 s in all;
    // the final state check fails if no attempt connected.
    QTcpSocket socket;
    QDeadlineTimer deadline(10000);
    // The simulator prints its pty before its event loop runs: its listener may come a moment later.
    do {
        socket.abort();
        socket.connectToHost(QHostAddress(QStringLiteral("127.39.81.19")), 18181);
    } while (!socket.waitForConnected(1000) && !deadline.hasExpired());
    QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
}

QTEST_GUILESS_MAIN(CtlNetworkTest)
#include "tst_ctl_network.moc"
