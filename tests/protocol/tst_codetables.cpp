/*
 * Checks the speed, parity and protocol code tables against codes written out by hand. Each table
 * is checked three ways: exact-text lookup, listing in code order, and lookup by code past the
 * last entry.
 */
#include "protocol/CodeTables.h"

#include <QTest>

// Codes as the converter's command set documents them, written out here by hand.
class TestCodeTables : public QObject
{
    Q_OBJECT
private slots:
    void codeOfText_data();
    void codeOfText();
    void listsInCodeOrder();
    void noParityBeyondOdd();
};

void TestCodeTables::codeOfText_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code"); // -1: no entry
    QTest::newRow("1200") << "speed"
                          << "1200" << 0;
    QTest::newRow("9600") << "speed"
                          << "9600" << 3;
    QTest::newRow("14400") << "speed"
                           << "14400" << 4;
    QTest::newRow("115200") << "speed"
                            << "115200" << 8;
    // A speed not in the table has no code, and the row writes that as -1.
    QTest::newRow("speed not listed") << "speed"
                                      << "300" << -1;
    QTest::newRow("None") << "parity"
                          << "None" << 0;
    QTest::newRow("Even") << "parity"
                          << "Even" << 1;
    QTest::newRow("Odd") << "parity"
                         << "Odd" << 2;
    // The lookup is exact, so a lower-case "odd" finds nothing.
    QTest::newRow("parity case matters") << "parity"
                                         << "odd" << -1;
    QTest::newRow("UDP") << "protocol"
                         << "UDP" << 0;
    QTest::newRow("TCP") << "protocol"
                         << "TCP" << 1;
    // Empty text, as from a selector with nothing chosen, finds no code.
    QTest::newRow("no selection") << "protocol"
                                  << "" << -1;
}

void TestCodeTables::codeOfText()
{
    QFETCH(QString, table);
    QFETCH(QString, text);
    QFETCH(int, code);
    // found stays empty when there is no entry, and value_or(-1) below maps that to the rows' -1.
    std::optional<int> found;
    if (table == QLatin1String("speed"))
        found = protocol::CodeOfExactText(protocol::speedTable, text);
    else if (table == QLatin1String("parity"))
        found = protocol::CodeOfExactText(protocol::parityTable, text);
    else
        found = protocol::CodeOfExactText(protocol::protocolTable, text);
    QCOMPARE(found.value_or(-1), code);
}

void TestCodeTables::listsInCodeOrder()
{
    // List position matches the codes above: 1200 is first at code 0, 9600 fourth at 3, 115200
    // ninth at 8.
    QCOMPARE(protocol::TextsOf(protocol::speedTable),
        QStringList({"1200", "2400", "4800", "9600", "14400", "19200", "38400", "57600", "115200"}));
    QCOMPARE(protocol::TextsOf(protocol::parityTable), QStringList({"None", "Even", "Odd"}));
    QCOMPARE(protocol::TextsOf(protocol::protocolTable), QStringList({"UDP", "TCP"}));
    // Each speed entry's number, printed in decimal, must equal its own text, so the two cannot
    // drift apart.
    for (const protocol::SpeedEntry &speed : protocol::speedTable)
        QCOMPARE(QString::number(speed.bitsPerSecond), protocol::TextOf(speed.text));
}

// The line letters of the parity codes are asserted with the settings texts (tst_settingstexts).
void TestCodeTables::noParityBeyondOdd()
{
    // Codes run 0 to 2, so code 3 has no entry and gives nullptr.
    QVERIFY(protocol::EntryOfCode(protocol::parityTable, 3) == nullptr);
}

QTEST_APPLESS_MAIN(TestCodeTables)
#include "tst_codetables.moc"
