/*
 * Tests PortStateOf, which turns one line's standard-error message into the live view's state
 * text, or into nothing when the message is not a state. Also tests BoardLines, which lays out one
 * row per port plus a totals row.
 */
#include "ctl/core/PortState.h"

#include <QTest>

// The live view's port states, from the messages a line says, and its lines.
class CtlPortStateTest : public QObject
{
    Q_OBJECT
private slots:
    void stateOfMessage_data();
    void stateOfMessage();
    void boardLines();
};

void CtlPortStateTest::stateOfMessage_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("state"); // empty: not a state
    QTest::newRow("waiting") << "Waiting for a unit at 9600 bps, None." << "waiting for a unit";
    QTest::newRow("gone") << "The unit is gone; waiting for the next one." << "waiting for a unit";
    QTest::newRow("reserved") << "unit 17 (device 3915) reserved (10.0.0.19, 02-00-00-00-00-12)." << "connected, unit 17";
    // A "Sending N settings" message starts the write count at 0 of N.
    QTest::newRow("sending") << "Sending 12 settings, then RESET." << "writing 0 of 12";
    QTest::newRow("writing") << "writing 7 of 12" << "writing 7 of 12";
    QTest::newRow("restart") << "Waiting for the restart at COM1, 9600 bps, None: 12 s" << "restarting 12 s";
    QTest::newRow("verifying") << "The converter answered at COM1, 9600 bps, None after 3 s." << "verifying";
    QTest::newRow("done") << "unit 17 done (10.0.0.19, 02-00-00-00-00-12): connect the next unit"
                          << "done (unit 17, 10.0.0.19, 02-00-00-00-00-12)";
    QTest::newRow("failed gives the reason before it") << "unit 18 failed (exit status 5). The converter ..."
                                                       << "failed (unit 18: no answer)";
    QTest::newRow("a change is a message") << "gateway: 0.0.0.0 -> 10.0.0.254" << "";
    QTest::newRow("a problem is a message") << "Device 3915 is not written: mac \"1\": expected six parts" << "";
}

void CtlPortStateTest::stateOfMessage()
{
    QFETCH(QString, message);
    QFETCH(QString, state);
    // The second argument supplies the reason shown in a failed state, as in "failed (unit 18: no
    // answer)".
    const std::optional<PortState> found = PortStateOf(message, QStringLiteral("no answer"));
    // An empty optional compares as an empty string, which matches the rows whose state is empty.
    QCOMPARE(found ? found->text : QString(), state);
}

void CtlPortStateTest::boardLines()
{
    // The reserved message also yields its values in order; they become the totals' last values.
    const std::optional<PortState> reserved = PortStateOf("unit 3 (device 1) reserved (10.0.0.19, 02-00-00-00-00-12).", {});
    QVERIFY(reserved);
    QCOMPARE(reserved->values, QStringList({"10.0.0.19", "02-00-00-00-00-12"}));
    BoardTotals totals{2, 1, {"converter_ip", "mac"}, reserved->values, true};
    // The port column is as wide as the longest port plus two spaces: "/dev/ttyUSB0" has 12
    // characters, so "COM1" is padded to 14. The totals row gives the done and failed counts, each
    // value name with its last value, and the database wait.
    QCOMPARE(BoardLines({"COM1", "/dev/ttyUSB0"}, {"writing 7 of 12", "waiting for a unit"}, totals),
             QStringList({"COM1          writing 7 of 12", "/dev/ttyUSB0  waiting for a unit",
                          "done 2, failed 1; last converter_ip 10.0.0.19, mac 02-00-00-00-00-12; waiting for the database"}));
    // With empty values and no database wait, the totals row shrinks to the two counts alone.
    totals.values = QStringList({"", ""});
    totals.waitingForDatabase = false;
    QCOMPARE(BoardLines({"COM1"}, {"starting"}, totals).last(), QStringLiteral("done 2, failed 1"));
}

QTEST_GUILESS_MAIN(CtlPortStateTest)
#include "tst_ctl_portstate.moc"
