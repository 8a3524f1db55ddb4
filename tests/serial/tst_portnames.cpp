/*
 * Checks how a port is described beyond its COM number, against a fixture tree that init rebuilds
 * in a fresh temporary folder before every test. The tree holds device files under dev, by-id and
 * by-path links under serial, and a sysfs tree under sys where one USB adapter sits above ttyUSB0
 * and a platform device above ttyS0. StableNamesOf finds the links that resolve to a device, and
 * UsbAdapterOf reads the adapter records above a tty's sysfs device. TtyDriverKindOf classifies a
 * major and minor against driver-list text, and NoAccessAdvice picks advice from three facts about
 * the device's group.
 */
#include "serial/DeviceAccess.h"
#include "serial/StableNames.h"
#include "serial/TtyDriver.h"
#include "serial/UsbAdapter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// How Linux names a port beyond its number, read over a fixture tree of sysfs records and udev
// links in a temporary folder, and the kernel's tty driver list.
class PortNamesTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test, so links a test adds, such as com6, do not reach the next.
    void init();
    void stableNamesLeadToTheDevice();
    void usbAdapterAboveTheTty_data();
    void usbAdapterAboveTheTty();
    void ttyDriverKind_data();
    void ttyDriverKind();
    void noAccessAdvice_data();
    void noAccessAdvice();

private:
    // Paths are relative to root_; parent folders are made first, and the result is true only if
    // every byte is written.
    bool write(const QString &path, const QByteArray &bytes);
    bool link(const QString &target, const QString &path);
    // Replaced in each init, which deletes the previous tree with its folder.
    std::unique_ptr<QTemporaryDir> root_;
};

bool PortNamesTest::write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(root_->filePath(path)).path());
    QFile file(root_->filePath(path));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool PortNamesTest::link(const QString &target, const QString &path)
{
    QDir().mkpath(QFileInfo(root_->filePath(path)).path());
    return QFile::link(target, root_->filePath(path));
}

// Two FTDI adapters and a built-in port, as udev and the kernel lay them out.
void PortNamesTest::init()
{
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    // Empty regular files are enough as targets for the links below.
    QVERIFY(write("dev/ttyUSB0", {}) && write("dev/ttyUSB1", {}) && write("dev/ttyS0", {}));
    // The relative target resolves from serial/by-id to root/dev/ttyUSB1, as a udev link resolves
    // from /dev/serial/by-id.
    QVERIFY(link("../../dev/ttyUSB1", "serial/by-id/usb-FTDI_FT232R_USB_UART_B222-if00-port0"));
    QVERIFY(link("../../dev/ttyUSB0", "serial/by-id/usb-FTDI_FT232R_USB_UART_A111-if00-port0"));
    QVERIFY(link("../../dev/ttyUSB0", "serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"));
    QVERIFY(link("../../dev/ttyUSB1", "serial/by-path/pci-0000:00:14.0-usb-0:3:1.0-port0"));

    const QString usb = "sys/devices/pci0000:00/0000:00:14.0/usb1/1-2";
    QVERIFY(write(usb + "/idVendor", "0403\n") && write(usb + "/idProduct", "6001\n")
            && write(usb + "/serial", "A111\n") && write(usb + "/product", "FT232R USB UART\n"));
    // The interface folder 1-2:1.0 holds ttyUSB0, so its device link leads below the folder that
    // holds the USB records.
    QVERIFY(QDir().mkpath(root_->filePath(usb + "/1-2:1.0/ttyUSB0/tty/ttyUSB0")));
    // ttyUSB1 gets no such entry under sys/class/tty, which the "no sysfs record" row relies on.
    QVERIFY(link("../../../devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0", "sys/class/tty/ttyUSB0/device"));
    // Above the sysfs root: never read.
    QVERIFY(write("idVendor", "dead\n") && write("idProduct", "beef\n"));
    QVERIFY(QDir().mkpath(root_->filePath("sys/devices/platform/serial8250/tty/ttyS0")));
    // The device above ttyS0 is a platform device with no USB records, so no adapter is found.
    QVERIFY(link("../../../devices/platform/serial8250", "sys/class/tty/ttyS0/device"));
}

void PortNamesTest::stableNamesLeadToTheDevice()
{
    const StableNames usb0 = StableNamesOf(root_->filePath("dev/ttyUSB0"), root_->filePath("serial"));
    QCOMPARE(usb0.byId, root_->filePath("serial/by-id/usb-FTDI_FT232R_USB_UART_A111-if00-port0"));
    QCOMPARE(usb0.byPath, root_->filePath("serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"));
    // Through a link of the operator's own, as COM5 leads to its device.
    QVERIFY(link("dev/ttyUSB1", "com6"));
    // The com6 link's target "dev/ttyUSB1" resolves from root, so stable names must be found after
    // following the operator's link.
    const StableNames usb1 = StableNamesOf(root_->filePath("com6"), root_->filePath("serial"));
    QCOMPARE(usb1.byPath, root_->filePath("serial/by-path/pci-0000:00:14.0-usb-0:3:1.0-port0"));
    const StableNames builtIn = StableNamesOf(root_->filePath("dev/ttyS0"), root_->filePath("serial"));
    // No link under serial resolves to ttyS0, so both names stay empty.
    QCOMPARE(builtIn.byId, QString());
    QCOMPARE(builtIn.byPath, QString());
}

void PortNamesTest::usbAdapterAboveTheTty_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("text");
    // The expected text combines the idVendor and idProduct records with "serial" and the serial
    // record, each with its newline removed.
    QTest::newRow("USB adapter") << "dev/ttyUSB0" << "0403:6001 serial A111";
    QTest::newRow("built-in port") << "dev/ttyS0" << "";
    QTest::newRow("no sysfs record") << "dev/ttyUSB1" << "";
}

void PortNamesTest::usbAdapterAboveTheTty()
{
    QFETCH(QString, device);
    QFETCH(QString, text);
    const UsbAdapter adapter = UsbAdapterOf(root_->filePath(device), root_->filePath("sys"));
    // A found adapter must also keep the product record's text.
    QCOMPARE(adapter.found() ? UsbAdapterText(adapter) : QString(), text);
    if (adapter.found())
        QCOMPARE(adapter.product, QStringLiteral("FT232R USB UART"));
}

void PortNamesTest::ttyDriverKind_data()
{
    // As /proc/tty/drivers lists them; a single minor stands without a range.
    const QByteArray drivers = "/dev/tty             /dev/tty        5       0 system:/dev/tty\n"
                               "/dev/ptmx            /dev/ptmx       5       2 system\n"
                               "/dev/vc/0            /dev/vc/0       4       0 system:vtmaster\n"
                               "usbserial            /dev/ttyUSB   188 0-511 serial\n"
                               "serial               /dev/ttyS       4      64 serial\n"
                               "pty_slave            /dev/pts      136 0-1048575 pty:slave\n"
                               "pty_master           /dev/ptm      128 0-1048575 pty:master\n"
                               "unknown              /dev/tty        4 1-63 console\n";
    QTest::addColumn<QByteArray>("drivers");
    QTest::addColumn<unsigned>("major");
    QTest::addColumn<unsigned>("minor");
    QTest::addColumn<int>("kind");
    // ttyS0's line lists the single minor 64, and the usbserial line covers minors 0 to 511, so
    // minor 7 falls within it.
    QTest::newRow("ttyS0") << drivers << 4u << 64u << int(TtyDriverKind::Serial);
    QTest::newRow("ttyUSB7") << drivers << 188u << 7u << int(TtyDriverKind::Serial);
    // Major 136 with a minor in 0-1048575 falls in the pty:slave line.
    QTest::newRow("a pseudo-terminal") << drivers << 136u << 4u << int(TtyDriverKind::PseudoTerminal);
    // Minor 0 of major 4 matches the vtmaster line, and minor 1 falls in the console range 1-63;
    // neither is a serial driver.
    QTest::newRow("tty0") << drivers << 4u << 0u << int(TtyDriverKind::Other);
    QTest::newRow("tty1, a console") << drivers << 4u << 1u << int(TtyDriverKind::Other);
    QTest::newRow("/dev/ptmx") << drivers << 5u << 2u << int(TtyDriverKind::Other);
    // Minor 65 of major 4 lies past serial's single minor 64 and outside the console range, so no
    // line matches.
    QTest::newRow("ttyS1, past the single minor") << drivers << 4u << 65u << int(TtyDriverKind::Unknown);
    QTest::newRow("no list") << QByteArray() << 4u << 64u << int(TtyDriverKind::Unknown);
}

void PortNamesTest::ttyDriverKind()
{
    QFETCH(QByteArray, drivers);
    QFETCH(unsigned, major);
    QFETCH(unsigned, minor);
    QFETCH(int, kind);
    QCOMPARE(int(TtyDriverKindOf(drivers, major, minor)), kind);
}

void PortNamesTest::noAccessAdvice_data()
{
    QTest::addColumn<bool>("groupMayUse");
    QTest::addColumn<bool>("inGroupNow");
    QTest::addColumn<bool>("inGroupDatabase");
    QTest::addColumn<QString>("advice");
    const QString owners = QStringLiteral("It belongs to user root and group dialout");
    QTest::newRow("not in the group") << true << false << false
        << owners + ". To join that group, run \"sudo usermod -aG dialout $USER\", then log out and log in again.";
    QTest::newRow("joined after this login began") << true << false << true
        << owners + ". You are in dialout, but this login began before you joined it: log out and log in again.";
    QTest::newRow("in the group, refused all the same") << true << true << true
        << owners + ", which you are in: something else refuses it (an access list or a security policy).";
    // When the group itself lacks the rights, membership does not matter and the advice sends the
    // operator to the administrator.
    QTest::newRow("the group may not use it") << false << false << false
        << owners + ", which may not read and write it: ask the system's administrator for access, or install a udev "
                    "rule that gives it (vx3915-ctl udev-rule).";
}

void PortNamesTest::noAccessAdvice()
{
    QFETCH(bool, groupMayUse);
    QFETCH(bool, inGroupNow);
    QFETCH(bool, inGroupDatabase);
    QFETCH(QString, advice);
    // The fields go in the order owner, group, then the three flags in the order of the row's
    // columns.
    QCOMPARE(NoAccessAdvice({"root", "dialout", groupMayUse, inGroupNow, inGroupDatabase}), advice);
}

QTEST_GUILESS_MAIN(PortNamesTest)
#include "tst_portnames.moc"
