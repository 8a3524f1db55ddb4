/*
 * Checks the map from COM numbers 1 to 16 to device paths and the probes built on it. Without a
 * folder, COM1 to COM4 map to ttyS0 to ttyS3, COM5 to COM12 to ttyUSB0 to ttyUSB7, and COM13 to
 * COM16 to ttyACM0 to ttyACM3. With a folder each maps to comN inside it, and a live DeviceDir is
 * the folder the one-argument DevicePathForPort uses. PortExists, BuiltInPortPresent,
 * PortEntryText and PortDescription are checked against links, pseudo-terminals and a temporary
 * type record.
 */
#include "serial/PortMap.h"

#include "DeviceDir.h"
#include "PtyPair.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestPortMap : public QObject
{
    Q_OBJECT
private slots:
    void defaultTable_data();
    void defaultTable();
    void deviceDirTable();
    void portExists();
    void builtInPortNeedsAUart_data();
    void builtInPortNeedsAUart();
    void numbersOutsideTheMapAreNeverProbed();
    void entryAndDescription();
};

void TestPortMap::defaultTable_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("path");
    QTest::newRow("1") << 1 << "/dev/ttyS0";
    QTest::newRow("4") << 4 << "/dev/ttyS3";
    QTest::newRow("5") << 5 << "/dev/ttyUSB0";
    // Each range counts from its own first number, so COM12 is 12 - 5 = 7, giving ttyUSB7.
    QTest::newRow("12") << 12 << "/dev/ttyUSB7";
    QTest::newRow("13") << 13 << "/dev/ttyACM0";
    QTest::newRow("16") << 16 << "/dev/ttyACM3";
    // Numbers outside 1 to 16 give an empty path.
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("17") << 17 << QString();
    QTest::newRow("-1") << -1 << QString();
}

void TestPortMap::defaultTable()
{
    QFETCH(int, n);
    QFETCH(QString, path);
    QCOMPARE(DevicePathForPort(n, QString()), path);
}

void TestPortMap::deviceDirTable()
{
    QCOMPARE(DevicePathForPort(3, "/some/dir"), QString("/some/dir/com3"));
    QCOMPARE(DevicePathForPort(16, "/some/dir"), QString("/some/dir/com16"));
    // The upper bound holds with a folder too: no com17 path is built.
    QCOMPARE(DevicePathForPort(17, "/some/dir"), QString());

    DeviceDir dir;
    QCOMPARE(DevicePathForPort(7), dir.comPath(7));
}

void TestPortMap::portExists()
{
    DeviceDir dir;
    PtyPair pty;
    QVERIFY(pty.isValid());
    QVERIFY(pty.linkAs(dir.comPath(3)));
    QVERIFY(pty.linkAs(dir.comPath(5)));
    QVERIFY(QFile::link(dir.path() + "/nothing-here", dir.comPath(4)));
    QFile plain(dir.path() + "/plain-file");
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QVERIFY(QFile::link(plain.fileName(), dir.comPath(7)));

    QVERIFY(PortExists(3));
    QVERIFY(PortExists(5));
    QVERIFY(!PortExists(4)); // dangling link
    QVERIFY(!PortExists(6)); // no entry at all
    QVERIFY(!PortExists(7)); // not a device

    // The probe leaves the device free: the master still hears what the slave says.
    QFile slave(pty.slavePath());
    QVERIFY(slave.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QCOMPARE(slave.write("x"), 1);
    // Reading what the slave wrote from the master shows that PortExists left no hold on the
    // device.
    QCOMPARE(pty.readAtLeast(1, 2000), QByteArray("x"));
}

void TestPortMap::builtInPortNeedsAUart_data()
{
    QTest::addColumn<QByteArray>("type"); // empty: no record
    QTest::addColumn<bool>("present");
    QTest::newRow("16550A") << QByteArray("4\n") << true;
    QTest::newRow("no UART") << QByteArray("0\n") << false;
    QTest::newRow("no record") << QByteArray() << true;
}

void TestPortMap::builtInPortNeedsAUart()
{
    QFETCH(QByteArray, type);
    QFETCH(bool, present);
    QTemporaryDir tty;
    if (!type.isEmpty()) {
        QFile file(tty.path() + "/type");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(type);
    }
    // A type of "4" counts as a UART and "0" as none; with no type record at all the port still
    // counts as present.
    QCOMPARE(BuiltInPortPresent(tty.path()), present);
}

void TestPortMap::numbersOutsideTheMapAreNeverProbed()
{
    // Devices sit where a careless mapping would look; none of them may count.
    DeviceDir dir;
    PtyPair pty;
    QVERIFY(pty.isValid());
    // Entries named com0, com-1 and com17 exist, so any lookup of those numbers would find them.
    for (const char *name : {"/com0", "/com-1", "/com17"})
        QVERIFY(pty.linkAs(dir.path() + name));
    QVERIFY(!PortExists(0));
    QVERIFY(!PortExists(-1));
    QVERIFY(!PortExists(17));
}

void TestPortMap::entryAndDescription()
{
    QCOMPARE(PortEntryText(3), QString("COM3"));
    QCOMPARE(PortEntryText(12), QString("COM12"));

    DeviceDir dir;
    PtyPair pty;
    QVERIFY(pty.isValid());
    QVERIFY(pty.linkAs(dir.comPath(2)));
    // A pseudo-terminal has no adapter description: the path alone.
    QCOMPARE(PortDescription(2), dir.comPath(2));
    // COM9 has no entry, yet its description is still the mapped path.
    QCOMPARE(PortDescription(9), dir.comPath(9));
    QCOMPARE(PortDescription(0), QString());
}

QTEST_GUILESS_MAIN(TestPortMap)
#include "tst_portmap.moc"
