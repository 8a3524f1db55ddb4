/*
 * End-to-end tests that run the built tool as a child process through RunCtl against a fake port
 * from DeviceDir, served either by a ScriptedConverter answering per command or by a SimConverter.
 * The tool is fed oversized, malformed, escape-laden or conflicting input. Each test checks the
 * exit code and the exact text on standard error or output. Where the tool must refuse before
 * acting, it also checks that the converter saw no CONNECT or other command. Tests that write lock
 * files in /var/lock skip when that folder is not writable. Helpers in the anonymous namespace
 * build reports, scripts and lock files that are removed on every way out.
 */
#include "CtlRun.h"
#include "DeviceDir.h"
#include "LockPoller.h"
#include "ScriptedConverter.h"
#include "SimConverter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A report as the converter sends it, with the lines a test leaves out or adds.
QByteArray Report(const QByteArray &ip = "192.168.1.3", const QByteArray &extraLines = {}, bool withMac = true)
{
    // The space before the colon in "IP :" is kept as the converter writes it.
    QByteArray text = "IP : " + ip + "\r\nGateIP: 192.168.1.1\r\nMask: 255.255.255.0\r\n";
    if (withMac)
        text += "MAC: 12-11-02-23-28-08\r\n";
    text += "Device ID: 3915\r\nProtocol: TCP\r\nBaudrate: 9600bps\r\nParity: None\r\nDebug: NO\r\n"
            "Local port1: 8080\r\nServer IP1: 192.168.1.8\r\nServer IP2: 0.0.0.0\r\nServer port1: 8080\r\n"
            "Server enable1: NO\r\nReset: 4320\r\n";
    // Extra lines go after Reset, so a repeated key comes after its first copy.
    return text + extraLines;
}

// Answers every CONNECT and gives `report` to IPCONFIG.
ScriptedConverter::Script Answering(const QByteArray &report)
{
    // Captures the report by value so that the script outlives the caller. The command count is
    // ignored, and anything but CONNECT gets the report.
    return [report](const QByteArray &command, int) -> ScriptedConverter::Answer {
        return {command == "CONNECT" ? QByteArray("connect ok\r\n") : report};
    };
}

bool CanWriteLocks()
{
    // Callers skip when this write check on /var/lock fails.
    return ::access("/var/lock", W_OK) == 0;
}

// Removes a file the test made, whatever kind, on every way out.
struct RemovedAtEnd {
    QByteArray path;
    // unlink removes a FIFO or symlink itself, not what it points to. Its result is ignored, so a
    // test that stopped before creating the file still ends quietly.
    ~RemovedAtEnd() { ::unlink(path.constData()); }
};

} // namespace

// Input that no converter, file or command line should be able to use against the tool.
class CtlHostileTest : public QObject
{
    Q_OBJECT
private slots:
    void oversizedInputIsRefused_data();
    void oversizedInputIsRefused();
    void fileThatIsNoRegularFileIsRefused_data();
    void fileThatIsNoRegularFileIsRefused();
    void questionableInputIsRefused_data();
    void questionableInputIsRefused();
    void portNamesOutsideTheMap_data();
    void portNamesOutsideTheMap();
    void lockFileThatIsNoFileAnswersAtOnce_data();
    void lockFileThatIsNoFileAnswersAtOnce();
    void lockOfAReusedProcessNumberIsNotBusy();
    void floodEndsTheRead();
    void reportGaps();
    void outsideTextIsEscaped();
    void provisionRefusalsAreEscaped();
    void portOpenElsewhereIsRefused();
    void provisionChecksItsPortsAtStart();
    void processesOfOtherUsersAreTold();
    void lockIsHeldThroughDetection();
    void lateAnswerIsConfirmed();
};

void CtlHostileTest::oversizedInputIsRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");
    // 2 MiB of spaces, twice the 1024 KiB limit named in the message.
    QTest::newRow("2 MiB on standard input") << QStringList{"-"} << QByteArray(2 * 1024 * 1024, ' ')
                                             << "standard input: more than 1024 KiB";
    // A value is echoed in part, not in full.
    QTest::newRow("a long value") << QStringList{"-"} << "{\"converter_ip\": \"" + QByteArray(500000, 'x') + "\"}"
                                  << "converter_ip \"" + QString(64, 'x') + "… (500000 characters)\"";
}

void CtlHostileTest::oversizedInputIsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    DeviceDir devices;
    ScriptedConverter converter(Answering(Report()));
    QVERIFY(converter.linkAs(devices.comPath(1)));

    const CtlRun run = RunCtl(QStringList{"write", "--port", "COM1"} + arguments, input, 30000);
    QVERIFY(run.finished);
    // Exit 2 means the input was refused.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err.left(2000)));
    // Under 2000 characters proves the 500000-character value was not echoed whole.
    QVERIFY2(run.err.size() < 2000, qPrintable(QString::number(run.err.size())));
    // Every value is checked before the port is opened.
    QCOMPARE(converter.frames("CONNECT"), 0);
}

// A FIFO without a writer, a device or a folder as the settings file or the template would
// hold the command for good: refused at once, before the port is opened. A stream comes as "-".
void CtlHostileTest::fileThatIsNoRegularFileIsRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind");
    QTest::newRow("write, a FIFO") << "write" << "fifo";
    QTest::newRow("provision, a FIFO") << "provision" << "fifo";
    QTest::newRow("write, /dev/zero") << "write" << "/dev/zero";
    QTest::newRow("provision, a folder") << "provision" << "folder";
}

void CtlHostileTest::fileThatIsNoRegularFileIsRefused()
{
    QFETCH(QString, command);
    QFETCH(QString, kind);
    DeviceDir devices;
    ScriptedConverter converter(Answering(Report()));
    QVERIFY(converter.linkAs(devices.comPath(1)));
    QTemporaryDir folder;
    // kind names either a fixture made below or a literal path such as /dev/zero.
    QString path = kind;
    if (kind == QLatin1String("fifo")) {
        path = folder.filePath("settings.json");
        // A FIFO with no writer: opening it for reading would block.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        path = folder.path();
    }
    const QString journal = folder.filePath("journal.jsonl");
    // Only provision takes --journal; the journal must not even be created when the file is
    // refused.
    const QStringList journalOption = command == QLatin1String("provision") ? QStringList{"--journal", journal} : QStringList();

    const CtlRun run = RunCtl(QStringList{command, "--port", "COM1"} + journalOption + QStringList{path}, {}, 20000);
    // RunCtl's 20 s limit turns a hang on the file into a failure here.
    QVERIFY2(run.finished, "the command waited for the file");
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(path + ": not a regular file (a FIFO, a device or a folder); give a file, or - and the "
                                     "settings on standard input"),
             qPrintable(run.err));
    QVERIFY2(run.err.trimmed().endsWith("Nothing was sent."), qPrintable(run.err));
    QCOMPARE(converter.frames("CONNECT"), 0);
    QVERIFY(!QFile::exists(journal));
}

void CtlHostileTest::questionableInputIsRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("a key twice in the file")
        << QStringList{"-"} << QByteArray(R"({"local_port": 1, "gateway": "10.0.0.1", "local_port": 2})") << 2
        << "standard input: the key local_port is given more than once";
    QTest::newRow("a MAC of three parts") << QStringList{"--set", "mac=12-11-02"} << QByteArray() << 2
                                          << "mac \"12-11-02\": expected six parts";
    QTest::newRow("a mask with a gap") << QStringList{"--set", "subnet_mask=255.0.255.0"} << QByteArray() << 2
                                       << "subnet_mask \"255.0.255.0\": Enter a subnet mask whose ones come first";
    // Exit 1 for a bad option, unlike exit 2 for a refused value.
    QTest::newRow("a restart wait under a second") << QStringList{"--restart-timeout", "0.5"} << QByteArray() << 1
                                                   << "--restart-timeout must be a number of seconds from 1 up";
}

void CtlHostileTest::questionableInputIsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    DeviceDir devices;
    ScriptedConverter converter(Answering(Report()));
    QVERIFY(converter.linkAs(devices.comPath(1)));

    const CtlRun run = RunCtl(QStringList{"write", "--port", "COM1"} + arguments, input, 30000);
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // "Nothing was sent." appears exactly when the exit code is 2; option errors with exit 1 leave
    // it out.
    QVERIFY2(run.err.contains("Nothing was sent.") == (exitCode == 2), qPrintable(run.err));
}

// The template's left-out MAC and a refused --next are echoed: escaped, never acting on the terminal.
void CtlHostileTest::provisionRefusalsAreEscaped()
{
    QTemporaryDir folder;
    const QString journal = folder.filePath(QStringLiteral("line.jsonl"));
    const CtlRun run = RunCtl({"provision", "--port", "COM1", "--journal", journal, "--next", "gate\x1b]0;x\x07=1", "-"},
                              QByteArray(R"({"mac": "12\u001b]0;y\u0007"})"), 30000);
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 2, qPrintable(run.err));
    // The control characters come back as the text \x1b and \x07.
    QVERIFY2(run.err.contains("gate\\x1b]0;x\\x07=1"), qPrintable(run.err));
    QVERIFY2(run.err.contains("12\\x1b]0;y\\x07"), qPrintable(run.err));
    QVERIFY(!run.err.contains(QChar(0x1b)) && !run.err.contains(QChar(0x07)));
    // No DeviceDir exists here, so the refusal must come before any port is touched.
    QVERIFY(!QFile::exists(journal));
}

void CtlHostileTest::portNamesOutsideTheMap_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("message");
    const QString notOurs = "%1 is not a port of this program: the ports are COM1 to COM16.\n";
    // Out of range (COM0, COM17), an overflowing number, a space, and lower case with leading
    // zeros are all refused by name.
    for (const char *name : {"COM0", "COM17", "COM99999999999", "COM 1", "com007"})
        QTest::newRow(name) << QString(name) << notOurs.arg(name);
    const QString notSerial = "%1 is not a serial port.\n";
    // %1 is replaced by the temporary folder when the test runs.
    QTest::newRow("a regular file") << "%1/file" << notSerial;
    QTest::newRow("a directory") << "%1" << notSerial;
    QTest::newRow("/dev/null") << "/dev/null" << notSerial;
}

void CtlHostileTest::portNamesOutsideTheMap()
{
    QFETCH(QString, port);
    QFETCH(QString, message);
    QTemporaryDir folder;
    QFile file(folder.filePath("file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    port = port.arg(folder.path());

    const CtlRun run = RunCtl({"read", "--port", port}, {}, 30000);
    QVERIFY(run.finished);
    // The whole of standard error is compared, so nothing else may be printed.
    QCOMPARE(run.err, message.arg(port));
    QCOMPARE(run.exitCode, 3);
}

void CtlHostileTest::lockFileThatIsNoFileAnswersAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    QTest::newRow("FIFO") << "fifo" << "the lock file is not a regular file";
    QTest::newRow("link to /dev/zero") << "link" << "the lock file is not a regular file";
    QTest::newRow("100 MB file") << "huge" << "the lock file is too large";
}

// Anyone may put anything in the lock folder: before, a FIFO there hung both commands for good.
void CtlHostileTest::lockFileThatIsNoFileAnswersAtOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    if (!CanWriteLocks())
        QSKIP("needs to write in /var/lock (CI runs as root)");
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1), qPrintable(sim.errorString()));
    // The lock file for the simulator's port, removed when the test returns even if a check fails.
    const RemovedAtEnd lock{LockPoller::LockPathOf(sim.slavePath())};
    if (kind == "fifo")
        QCOMPARE(::mkfifo(lock.path.constData(), 0666), 0);
    else if (kind == "link")
        QCOMPARE(::symlink("/dev/zero", lock.path.constData()), 0);
    else
        QVERIFY(QFile(QString::fromLocal8Bit(lock.path)).open(QIODevice::WriteOnly)
                && ::truncate(lock.path.constData(), 100 * 1000 * 1000) == 0);

    // A 10 s bound: a hang on the lock file would leave finished false.
    const CtlRun read = RunCtl({"read", "--port", "COM1"}, {}, 10000);
    QVERIFY2(read.finished, "read did not end within 10 s");
    QCOMPARE(read.exitCode, 3);
    QVERIFY2(read.err.contains("is busy") && read.err.contains("held by an unknown process (" + why + ")"),
             qPrintable(read.err));
    const CtlRun ports = RunCtl({"ports"}, {}, 10000);
    QVERIFY2(ports.finished, "ports did not end within 10 s");
    // The busy port is listed with an empty column before busy.
    QCOMPARE(QString::fromUtf8(ports.out), QString("COM1\t%1\t\tbusy\n").arg(devices.comPath(1)));
    // Neither command may send anything while the lock is in doubt.
    QCOMPARE(sim.commands(), QByteArrayList());
}

// The PID in a lock now belongs to a program of another name: the holder has ended.
void CtlHostileTest::lockOfAReusedProcessNumberIsNotBusy()
{
    if (!CanWriteLocks())
        QSKIP("needs to write in /var/lock (CI runs as root)");
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1), qPrintable(sim.errorString()));
    const RemovedAtEnd lock{LockPoller::LockPathOf(sim.slavePath())};
    QFile file(QString::fromLocal8Bit(lock.path));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Lock content: PID line, program name, host name. The PID is this test's own, so it is alive,
    // but it is written as minicom, not this process's name.
    file.write(QByteArray::number(QCoreApplication::applicationPid()) + "\nminicom\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    file.close();

    const CtlRun ports = RunCtl({"ports"}, {}, 10000);
    // No busy column: the lock counts as left behind.
    QCOMPARE(QString::fromUtf8(ports.out), QString("COM1\t%1\n").arg(devices.comPath(1)));
    const CtlRun read = RunCtl({"read", "--port", "COM1"}, {}, 30000);
    QVERIFY2(read.exitCode == 0, qPrintable(read.err));
}

// A line that never stops: read ends with exit 5 instead of taking all memory.
void CtlHostileTest::floodEndsTheRead()
{
    DeviceDir devices;
    // An answer with its second field set floods the port until stopFlood.
    ScriptedConverter converter([](const QByteArray &command, int) -> ScriptedConverter::Answer {
        if (command == "CONNECT")
            return {"connect ok\r\n"};
        return {{}, true};
    });
    QVERIFY(converter.linkAs(devices.comPath(1)));

    const CtlRun run = RunCtl({"read", "--port", "COM1", "--no-detect"}, {}, 30000);
    // Ends the flood after the tool has finished, so the run sees it throughout.
    converter.stopFlood();
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 5);
    QVERIFY2(run.err.contains("The converter sent more than a report"), qPrintable(run.err));
    // On exit 5, nothing goes to standard output.
    QCOMPARE(run.out, QByteArray());
}

void CtlHostileTest::reportGaps()
{
    DeviceDir devices;
    // The report gives a second IP line after Reset and leaves out the MAC, so both faults are
    // reported in one run.
    ScriptedConverter converter(Answering(Report("10.0.0.1", "IP : 10.0.0.2\r\n", false)));
    QVERIFY(converter.linkAs(devices.comPath(1)));

    const CtlRun run = RunCtl({"read", "--port", "COM1", "--no-detect"}, {}, 30000);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 5);
    QVERIFY2(run.err.contains("The converter's report gives converter_ip more than once; the last line counts."),
             qPrintable(run.err));
    QVERIFY2(run.err.contains("The converter's report lacks mac."), qPrintable(run.err));
    QCOMPARE(run.out, QByteArray());
}

// ESC sequences and C1 controls from the converter reach neither the terminal nor the JSON raw.
void CtlHostileTest::outsideTextIsEscaped()
{
    DeviceDir devices;
    // The literal is split before 2J because a hex escape would otherwise take the 2 as one of its
    // digits.
    ScriptedConverter converter(Answering(Report("1.2.3.4\x1b]0;owned\x07\x9b" "2J")));
    QVERIFY(converter.linkAs(devices.comPath(1)));

    const CtlRun lines = RunCtl({"read", "--port", "COM1", "--no-detect"}, {}, 30000);
    QVERIFY2(lines.exitCode == 0, qPrintable(lines.err));
    // The line output shows the control bytes as \xNN text.
    QVERIFY2(lines.out.contains("converter_ip: 1.2.3.4\\x1b]0;owned\\x07\\x9b2J\n"), lines.out.constData());
    const CtlRun json = RunCtl({"read", "--port", "COM1", "--no-detect", "--json"}, {}, 30000);
    QVERIFY2(json.exitCode == 0, qPrintable(json.err));
    QVERIFY2(json.out.contains(R"("converter_ip": "1.2.3.4\u001b]0;owned\u0007\u009b2J")"), json.out.constData());
    for (const QByteArray &out : {lines.out, json.out}) {
        QVERIFY(!out.contains('\x1b') && !out.contains('\x07'));
        // 0x9b is checked as a character after UTF-8 decoding, since as U+009B it would be encoded
        // as two bytes.
        QVERIFY(!QString::fromUtf8(out).contains(QChar(0x9b)));
    }
}

// A program that has the port open without a lock (ModemManager, a terminal) is named.
void CtlHostileTest::portOpenElsewhereIsRefused()
{
    DeviceDir devices;
    SimConverter sim;
    QVERIFY2(sim.startAsCom(devices, 1), qPrintable(sim.errorString()));
    QProcess holder;
    // sleep keeps the port open through its standard input and takes no lock.
    holder.setStandardInputFile(sim.slavePath());
    holder.start("sleep", {"60"});
    QVERIFY(holder.waitForStarted());

    const CtlRun refused = RunCtl({"read", "--port", "COM1"}, {}, 30000);
    QCOMPARE(refused.exitCode, 3);
    // The message names the program and its PID.
    QVERIFY2(refused.err.contains(QString("COM1 is also open in sleep (process %1): its replies would be mixed with ours")
                                      .arg(holder.processId())),
             qPrintable(refused.err));
    // Refused before a single command went out.
    QCOMPARE(sim.commands(), QByteArrayList());

    // With --force the read goes ahead but still prints the warning.
    const CtlRun forced = RunCtl({"read", "--port", "COM1", "--force"}, {}, 30000);
    QVERIFY2(forced.exitCode == 0, qPrintable(forced.err));
    QVERIFY2(forced.err.contains("is also open in sleep"), qPrintable(forced.err));
    holder.kill();
    holder.waitForFinished();
}

// provision checks each port for another program before it starts, with the texts of read.
void CtlHostileTest::provisionChecksItsPortsAtStart()
{
    DeviceDir devices;
    SimConverter held;
    QVERIFY2(held.startAsCom(devices, 1), qPrintable(held.errorString()));
    SimConverter free;
    QVERIFY2(free.startAsCom(devices, 2), qPrintable(free.errorString()));
    QProcess holder;
    holder.setStandardInputFile(held.slavePath());
    holder.start("sleep", {"60"});
    QVERIFY(holder.waitForStarted());
    QTemporaryDir folder;
    const QString journal = folder.filePath("journal.jsonl");

    // --count 1: a run that does not check would provision a unit and end.
    const QStringList line{"provision", "--port", "COM2", "--port", "COM1", "--journal", journal,
                           "--next", "converter_ip=10.0.0.17", "--count", "1"};
    const CtlRun refused = RunCtl(line, {}, 60000);
    QCOMPARE(refused.exitCode, 3);
    QVERIFY2(refused.err.contains(QString("COM1 is also open in sleep (process %1): its replies would be mixed with "
                                          "ours. Close that program, or give --force to go on anyway.")
                                      .arg(holder.processId())),
             qPrintable(refused.err));
    QVERIFY2(!refused.err.contains("COM2 is also open"), qPrintable(refused.err));
    QCOMPARE(held.commands(), QByteArrayList());
    QCOMPARE(free.commands(), QByteArrayList());
    QVERIFY(!QFile::exists(journal));

    QProcess forced;
    // Started directly, not through RunCtl, because with --force it waits for units until
    // signalled; VX3915_CTL gives the tool's path.
    forced.start(qEnvironmentVariable("VX3915_CTL"), line + QStringList{"--force"});
    QString err;
    // Standard error is collected across polls until the tool says it is waiting, so the warning
    // has been printed by then.
    QTRY_VERIFY_WITH_TIMEOUT((err += QString::fromLocal8Bit(forced.readAllStandardError())).contains("Waiting for a unit"),
                             20000);
    QVERIFY2(err.contains(QString("COM1 is also open in sleep (process %1): its replies would be mixed with ours "
                                  "(going on: --force).")
                              .arg(holder.processId())),
             qPrintable(err));
    // Ended the ordinary way, so that its ports' locks go with it.
    ::kill(pid_t(forced.processId()), SIGTERM);
    QVERIFY(forced.waitForFinished(20000));
    // After SIGTERM the tool ends with 130.
    QCOMPARE(forced.exitCode(), 130);
    holder.kill();
    holder.waitForFinished();
}

// An operator who is not root cannot see what root's processes (ModemManager) have open: read
// says how many it could not check, and goes on.
void CtlHostileTest::processesOfOtherUsersAreTold()
{
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (::geteuid() != 0 || setpriv.isEmpty())
        QSKIP("needs root and setpriv, to run the tool as another user");
    SimConverter sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    // 0666 lets the unprivileged user open the simulator's port.
    QCOMPARE(::chmod(QFile::encodeName(sim.slavePath()).constData(), 0666), 0);

    QProcess ctl;
    // setpriv runs the tool under user and group 65534 with no extra groups, so root's processes
    // are hidden from it.
    ctl.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", qEnvironmentVariable("VX3915_CTL"), "read",
                        "--port", sim.slavePath(), "--no-detect"});
    QVERIFY(ctl.waitForFinished(30000));
    const QString err = QString::fromLocal8Bit(ctl.readAllStandardError());
    QVERIFY2(ctl.exitCode() == 0, qPrintable(err));
    // This test and the simulator run as root, at least.
    const QRegularExpressionMatch told =
        QRegularExpression(QString("(\\d+) processes of other users could not be checked for %1: only root may see what "
                                   "they have open")
                               .arg(QRegularExpression::escape(sim.slavePath())))
            .match(err);
    // At least 2: the test and the simulator both run as root.
    QVERIFY2(told.hasMatch() && told.captured(1).toInt() >= 2, qPrintable(err));
}

// Detection changes the line settings many times; the lock stays taken throughout.
void CtlHostileTest::lockIsHeldThroughDetection()
{
    if (!CanWriteLocks())
        QSKIP("needs to write in /var/lock (CI runs as root)");
    DeviceDir devices;
    SimConverter sim;
    // The simulator starts at 1200 Odd, so detection has to change the line settings several times
    // before it finds them.
    QVERIFY2(sim.startAsCom(devices, 1, {"--speed", "1200", "--parity", "Odd"}), qPrintable(sim.errorString()));
    const LockPoller poller(sim.slavePath());

    // A reopen in a gap would find the lock taken: detect would fail.
    const CtlRun run = RunCtl({"detect", "--port", "COM1"}, {}, 60000);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Only the settings that were found are printed.
    QCOMPARE(run.out, QByteArray("1200 Odd\n"));
}

// A late "connect ok" to an earlier CONNECT arrives during the next attempt: only a second
// answer at the same settings says the converter is there.
void CtlHostileTest::lateAnswerIsConfirmed()
{
    DeviceDir devices;
    // CONNECT 1 (9600 None) gets no answer in time; its answer comes during CONNECT 2 (1200
    // None); the confirming CONNECT 3 gets none; from 1200 Even on, the converter answers.
    ScriptedConverter converter([](const QByteArray &command, int count) -> ScriptedConverter::Answer {
        // count is the number of this CONNECT; any other command gets an empty answer.
        if (command != "CONNECT" || count == 1 || count == 3)
            return {};
        return {"connect ok\r\n"};
    });
    QVERIFY(converter.linkAs(devices.comPath(1)));

    const CtlRun run = RunCtl({"detect", "--port", "COM1"}, {}, 60000);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The single answer at 1200 None went unconfirmed, so detection settles on the next settings,
    // where two answers agree.
    QCOMPARE(run.out, QByteArray("1200 Even\n"));
}

QTEST_GUILESS_MAIN(CtlHostileTest)
#include "tst_ctl_hostile.moc"
