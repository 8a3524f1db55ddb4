/*
 * Builds the udev rule text for a USB serial adapter and checks its exact form, which link names
 * are accepted, and that the tool refuses a port with no adapter behind it. UdevRuleText and
 * UdevLinkNameProblem are called directly; the refusal goes through the built tool against a
 * simulated port.
 */
#include "CtlRun.h"
#include "DeviceDir.h"
#include "SimConverter.h"

#include "ctl/cli/UdevRule.h"

#include <QTest>

// udev-rule: pure text from the adapter's attributes, refused for a port that is no adapter.
class CtlUdevRuleTest : public QObject
{
    Q_OBJECT
private slots:
    void ruleMatchesTheAdapter_data();
    void ruleMatchesTheAdapter();
    void linkNames_data();
    void linkNames();
    void portWithoutAnAdapterIsRefused();
};

void CtlUdevRuleTest::ruleMatchesTheAdapter_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("match");
    QTest::newRow("serial number") << "A10KZP3X" << ", ATTRS{serial}==\"A10KZP3X\"";
    QTest::newRow("none") << "" << "";
    // What the adapter reports may not end the rule's string or widen its match.
    QTest::newRow("quote, glob and space") << "A\"1* \\x" << ", ATTRS{serial}==\"A?1???x\"";
}

void CtlUdevRuleTest::ruleMatchesTheAdapter()
{
    QFETCH(QString, serial);
    QFETCH(QString, match);
    const QString rule = UdevRuleText({"0403", "6001", serial, "FT232R USB UART"}, "bench1", "COM5");
    const QStringList lines = rule.split('\n', Qt::SkipEmptyParts);
    // The text must split into three non-empty lines: two lines starting with "# " and then the
    // rule itself.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith("# ") && lines[1].startsWith("# "));
    QCOMPARE(lines[2], "SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\"" + match
                           + ", ENV{ID_MM_DEVICE_IGNORE}=\"1\", TAG+=\"uaccess\", SYMLINK+=\"vx3915/bench1\"");
}

void CtlUdevRuleTest::linkNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    QTest::newRow("plain") << "bench-1.left_2" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("a folder up") << ".." << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("leading dash") << "-x" << false;
    QTest::newRow("past 64") << QString(65, 'a') << false;
    QTest::newRow("non-ASCII letter") << "bänk" << false;
}

void CtlUdevRuleTest::linkNames()
{
    QFETCH(QString, name);
    QFETCH(bool, taken);
    // An empty problem text means the name is accepted; the "past 64" row gives 65 letters.
    QCOMPARE(UdevLinkNameProblem(name).isEmpty(), taken);
}

void CtlUdevRuleTest::portWithoutAnAdapterIsRefused()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1), qPrintable(sim.errorString()));
    const CtlRun run = RunCtl({"udev-rule", "--port", "COM1", "--name", "bench1"});
    // The simulated COM1 is no USB device, so the tool exits with 3, names the port's device path,
    // prints nothing on standard output and sends the simulator no command.
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.contains(QStringLiteral("COM1 (%1) is no USB adapter").arg(devices.comPath(1))),
             qPrintable(run.err));
    QCOMPARE(sim.commands(), QByteArrayList());
}

QTEST_GUILESS_MAIN(CtlUdevRuleTest)
#include "tst_ctl_udevrule.moc"
