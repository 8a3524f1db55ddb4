#include "protocol/SettingsFile.h"

#include <QTest>

using namespace protocol;

// The one reading of a settings file that the window's Open, write FILE and provision's
// template share; each program words the result itself.
class SettingsFileReadTest : public QObject {
    Q_OBJECT

private slots:
    void repeatedKeys_data();
    void repeatedKeys();
    void whereTheJsonBreaks();
};

void SettingsFileReadTest::repeatedKeys_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("repeated");

    QTest::newRow("none") << QByteArray(R"({"gateway": "10.0.0.1", "local_port": 1})") << QStringList{};
    QTest::newRow("twice") << QByteArray(R"({"local_port": 1, "gateway": "10.0.0.1", "local_port": 2})")
                           << QStringList{"local_port"};
    QTest::newRow("three times, named once") << QByteArray(R"({"reset_time": 1, "reset_time": 2, "reset_time": 3})")
                                             << QStringList{"reset_time"};
    QTest::newRow("spelt with an escape") << QByteArray(R"({"gateway": "10.0.0.1", "g\u0061teway": "10.0.0.2"})")
                                          << QStringList{"gateway"};
    QTest::newRow("in order of the second appearance")
        << QByteArray(R"({"mac": "", "gateway": "", "gateway": "", "mac": ""})") << QStringList{"gateway", "mac"};
    QTest::newRow("a value that looks like keys") << QByteArray(R"({"gateway": "\",\"gateway\": ", "mac": ""})")
                                                  << QStringList{};
    QTest::newRow("keys of a nested object or array")
        << QByteArray(R"({"gateway": {"a": 1, "a": 2}, "mac": [{"b": 1, "b": 2}]})") << QStringList{};
}

void SettingsFileReadTest::repeatedKeys()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, repeated);
    const SettingsFileContent content = ReadSettingsFile(text);
    QCOMPARE(content.shape, SettingsFileContent::Shape::Object);
    QCOMPARE(content.repeatedKeys, repeated);
}

// The parser stops at the same place, told in bytes for vx3915-ctl and in characters for the
// window: they differ once a character takes more than one byte.
void SettingsFileReadTest::whereTheJsonBreaks()
{
    const SettingsFileContent content = ReadSettingsFile("{\"device_id\": \"\xc3\xa9\xc3\xa9\xc3\xa9\", x}");
    QCOMPARE(content.shape, SettingsFileContent::Shape::NotJson);
    QVERIFY(!content.jsonError.isEmpty());
    QCOMPARE(content.jsonErrorByte, 25);
    QCOMPARE(content.jsonErrorCharacter, 22);
}

QTEST_APPLESS_MAIN(SettingsFileReadTest)
#include "tst_settingsfileread.moc"
