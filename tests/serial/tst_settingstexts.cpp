/*
 * Tests the texts that give a serial line's settings as speed,parity,8,1. settingsText builds a
 * LineSettings from a speed text and a parity code through the code tables, renders it with
 * SettingsTextOf and parses the text back. portNumberOfEntry checks the number read from a port
 * entry's name. controlSettings applies each text to an MSComm that already holds a known value,
 * so it can show that a rejected text leaves the old one in place.
 */
#include "protocol/CodeTables.h"
#include "serial/HostLink.h"
#include "serial/HostSettings.h"
#include "serial/LineSettings.h"
#include "serial/MSComm.h"

#include <QTest>

class TestSettingsTexts : public QObject
{
    Q_OBJECT
private slots:
    void settingsText_data();
    void settingsText();
    void portNumberOfEntry_data();
    void portNumberOfEntry();
    void controlSettings_data();
    void controlSettings();
};

void TestSettingsTexts::settingsText_data()
{
    QTest::addColumn<QString>("speed");
    QTest::addColumn<int>("parityCode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("9600 none") << "9600" << 0 << "9600,N,8,1";
    QTest::newRow("9600 even") << "9600" << 1 << "9600,E,8,1";
    QTest::newRow("115200 odd") << "115200" << 2 << "115200,O,8,1";
    QTest::newRow("mark") << "1200" << 3 << "1200,M,8,1";
    QTest::newRow("space") << "1200" << 4 << "1200,S,8,1";
    // For codes 5 and -1 the test only checks that LineParityOfCode gives null; no line is built
    // from them.
    QTest::newRow("code 5 has no line parity") << "9600" << 5 << QString();
    QTest::newRow("code -1 has no line parity") << "9600" << -1 << QString();
}

void TestSettingsTexts::settingsText()
{
    QFETCH(QString, speed);
    QFETCH(int, parityCode);
    QFETCH(QString, expected);
    // An empty expected text marks a code with no line parity.
    if (expected.isEmpty()) {
        QCOMPARE(LineParityOfCode(parityCode), nullptr);
        return;
    }
    // Each row's speed must be in speedTable, because value() is taken without a check.
    const LineSettings line = LineOf(HostSettings{protocol::CodeOfExactText(protocol::speedTable, speed).value(), parityCode});
    QCOMPARE(SettingsTextOf(line), expected);
    // The text reads back as the same line.
    const auto parsed = ParseSettingsText(expected);
    QVERIFY(parsed);
    QCOMPARE(parsed->baudRate, line.baudRate);
    QCOMPARE(parsed->parity, line.parity);
}

void TestSettingsTexts::portNumberOfEntry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("expected");
    QTest::newRow("COM3") << "COM3" << 3;
    QTest::newRow("COM12") << "COM12" << 12;
    QTest::newRow("COM16") << "COM16" << 16;
    // A port name with no number, or a number that cannot be read, gives 0 and not an error.
    QTest::newRow("no number") << "COM" << 0;
    QTest::newRow("not a number") << "COMx" << 0;
}

void TestSettingsTexts::portNumberOfEntry()
{
    QFETCH(QString, entry);
    QFETCH(int, expected);
    QCOMPARE(PortNumberOfEntry(entry), expected);
}

void TestSettingsTexts::controlSettings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    // Only 8 data bits and 1 stop bit are accepted. Parity must be one upper-case N, E, O, M or S.
    // The speed must be a positive number that does not overflow, and it may be a rate outside the
    // speed table, such as 14400. No spaces or extra fields are allowed.
    QTest::newRow("none") << "9600,N,8,1" << true;
    QTest::newRow("even") << "1200,E,8,1" << true;
    QTest::newRow("odd") << "115200,O,8,1" << true;
    QTest::newRow("mark") << "9600,M,8,1" << true;
    QTest::newRow("space") << "9600,S,8,1" << true;
    QTest::newRow("custom rate") << "14400,N,8,1" << true;
    QTest::newRow("7 data bits") << "9600,N,7,1" << false;
    QTest::newRow("2 stop bits") << "9600,N,8,2" << false;
    QTest::newRow("unknown parity") << "9600,X,8,1" << false;
    QTest::newRow("lower-case parity") << "9600,n,8,1" << false;
    QTest::newRow("zero speed") << "0,N,8,1" << false;
    QTest::newRow("negative speed") << "-9600,N,8,1" << false;
    QTest::newRow("speed not a number") << "fast,N,8,1" << false;
    QTest::newRow("speed too large") << "99999999999,N,8,1" << false;
    QTest::newRow("spaces") << "9600, N,8,1" << false;
    QTest::newRow("missing field") << "9600,N,8" << false;
    QTest::newRow("extra field") << "9600,N,8,1,1" << false;
    QTest::newRow("empty") << "" << false;
}

void TestSettingsTexts::controlSettings()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    MSComm comm;
    // A known starting value tells the two outcomes apart: after a rejected text, Settings() must
    // still return it.
    const QString before = QStringLiteral("2400,O,8,1");
    QVERIFY(comm.setSettings(before));
    QCOMPARE(comm.setSettings(text), accepted);
    QCOMPARE(comm.Settings(), accepted ? text : before);
}

QTEST_GUILESS_MAIN(TestSettingsTexts)
#include "tst_settingstexts.moc"
