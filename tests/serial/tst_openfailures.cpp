/*
 * Drives the serial-port open path through each way it can fail and checks the one reason text the
 * operator is shown. Most tests build COMn entries in a DeviceDir, usually as links to a PtyPair's
 * slave, then call OpenHostLink on an MSComm and read PortOpen and lastOpenError. Cases that need
 * another user's rights, or that might hang, re-run this same executable as a child. In that
 * child, main sees ChildVariable and RunChild picks a routine that prints key=value lines, which
 * the parent then searches. The rest cover EscapeControlCharacters and lock files in /var/lock
 * that name a holder or are not regular files.
 */
#include "serial/EscapedText.h"
#include "serial/HostLink.h"
#include "serial/MSComm.h"
#include "serial/OpenFailure.h"
#include "serial/PortMap.h"

#include "DeviceDir.h"
#include "PtyPair.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// Root ignores file permissions and exclusive mode, so those cases run in a child process of
// this executable with the privileges of "nobody"; this variable names the routine to run.
static const char ChildVariable[] = "VX3915_SERIAL_TEST_CHILD";

namespace {

// Tries COM1 as Connect would and prints what the operator would be told.
int ReportOpenOfCom1()
{
    MSComm comm;
    // Asked before the open so the parent can tell a port that is seen but refused (exists=1,
    // open=0) from one that is not there at all.
    const bool exists = PortExists(1);
    OpenHostLink(comm, 1, HostSettings{});
    // One key=value pair per line lets the parent test each with contains(); booleans print as 0
    // or 1, so a refused port shows "exists=1" and "open=0".
    std::printf("exists=%d\nopen=%d\nreason=%s\n", int(exists), int(comm.PortOpen()),
                qPrintable(comm.lastOpenError()));
    return 0;
}

// Another program holds the port in exclusive mode, without a lock file.
int HeldExclusivelyChild()
{
    DeviceDir dir;
    PtyPair pty;
    // A nonzero return here fails the parent's exitCode == 0 check, and 2 and 3 keep apart which
    // setup step failed.
    if (!pty.isValid() || !pty.linkAs(dir.comPath(1)))
        return 2;
    // O_NOCTTY keeps the slave from becoming this process's controlling terminal; TIOCEXCL then
    // sets exclusive mode, which refuses further opens by anyone but root.
    const int holder = ::open(pty.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (holder < 0 || ::ioctl(holder, TIOCEXCL) != 0)
        return 3;
    // The holder stays open across the report, so the open of COM1 meets a port held in exclusive
    // mode but with no lock file.
    const int result = ReportOpenOfCom1();
    ::close(holder);
    return result;
}

// Opens COM3 as Connect would and prints what the operator is told.
int ReportOpenOfCom3()
{
    MSComm comm;
    OpenHostLink(comm, 3, HostSettings{});
    // Unlike ReportOpenOfCom1 it prints no exists line; its caller checks only open and reason.
    std::printf("open=%d\nreason=%s\n", int(comm.PortOpen()), qPrintable(comm.lastOpenError()));
    return 0;
}

// Picks the child routine by the name the parent put in ChildVariable; any other name returns 4,
// which fails the parent's exitCode == 0 check.
int RunChild(const QByteArray &routine)
{
    if (routine == "noAccess")
        return ReportOpenOfCom1();
    if (routine == "openCom3")
        return ReportOpenOfCom3();
    if (routine == "heldExclusively")
        return HeldExclusivelyChild();
    return 4;
}

struct ChildReport {
    // Stays -1 in the empty report returned after a timeout, and is set to -1 after a crash, so
    // either case fails an exitCode == 0 check.
    int exitCode = -1;
    QString output;
};

// setpriv re-runs this executable with real and effective uid and gid 65534 and no supplementary
// groups. The environment carries the routine name, so the child's main runs RunChild rather than
// the tests.
ChildReport RunAsNobody(const QString &routine)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(ChildVariable, routine);
    child.setProcessEnvironment(environment);
    child.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                            QCoreApplication::applicationFilePath()});
    // After 30 s without an end the empty report comes back, and its exit code of -1 fails the
    // caller's check.
    if (!child.waitForFinished(30000))
        return {};
    // Standard output and error are joined, so the caller's failure message shows both the report
    // and any diagnostics.
    return {child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1,
            QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError())};
}

// The same as this user, for an open that might never return.
ChildReport RunHere(const QString &routine, int timeoutMs)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(ChildVariable, routine);
    child.setProcessEnvironment(environment);
    // No privilege change here; the child runs as the current user.
    child.start(QCoreApplication::applicationFilePath(), QStringList{});
    // On timeout the child is killed and waited for, so no hung open outlives the test, and the
    // empty report (exit code -1) marks the hang.
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        return {};
    }
    return {child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1,
            QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError())};
}

// Handing the device to root and dropping to "nobody" (setpriv) both need root; a contributor's
// own account cannot show these cases.
bool RunsAsRoot()
{
    return ::geteuid() == 0;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named X_data supplies the rows that X reads
// with QFETCH.
class TestOpenFailures : public QObject
{
    Q_OBJECT
private slots:
    void missingDevice_data();
    void missingDevice();
    void portOpenElsewhereIsBusy();
    void noPermissionTellsToJoinDialout_data();
    void noPermissionTellsToJoinDialout();
    void portHeldExclusively();
    void outsideTextIsEscaped_data();
    void outsideTextIsEscaped();
    void lockHolderNameCannotFakeLogLines();
    void lockFileThatIsNoFileAnswersAtOnce_data();
    void lockFileThatIsNoFileAnswersAtOnce();
    void notASerialPort_data();
    void notASerialPort();
};

void TestOpenFailures::missingDevice_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("danglingLink");
    QTest::addColumn<bool>("com1There");
    QTest::addColumn<QString>("reason");
    // Columns are the entry typed, whether COM2 is a link to a missing target, whether COM1 is a
    // live pty, and a part of the expected reason. For example, the dangling-link row makes COM1
    // the only port present, so the reason lists it.
    QTest::newRow("no device") << "COM2" << false << false << "is not there: not plugged in? No serial port is present.";
    QTest::newRow("dangling link") << "COM2" << true << true << "is not there: not plugged in? The ports present are COM1.";
    QTest::newRow("number outside the map") << "COM17" << false << false << "the ports are COM1 to COM16";
}

void TestOpenFailures::missingDevice()
{
    QFETCH(QString, entry);
    QFETCH(bool, danglingLink);
    QFETCH(bool, com1There);
    QFETCH(QString, reason);
    DeviceDir dir;
    if (danglingLink)
        QVERIFY(QFile::link(dir.path() + "/unplugged", dir.comPath(2)));
    PtyPair pty;
    if (com1There)
        QVERIFY(pty.isValid() && pty.linkAs(dir.comPath(1)));
    MSComm comm;
    // The spy counts openFailed emissions so the test can demand exactly one for the failed open.
    QSignalSpy failed(&comm, &MSComm::openFailed);
    QVERIFY(failed.isValid());

    OpenHostLink(comm, PortNumberOfEntry(entry), HostSettings{});

    QVERIFY(!comm.PortOpen());
    QVERIFY2(comm.lastOpenError().contains(reason), qPrintable(comm.lastOpenError()));
    QVERIFY(comm.lastOpenError().startsWith(entry));
    QCOMPARE(failed.count(), 1);
    // The signal's first argument must be the very text that lastOpenError keeps.
    QCOMPARE(failed.at(0).at(0).toString(), comm.lastOpenError());
    // A closed port swallows output and has no input.
    comm.Output("x");
    QCOMPARE(comm.Input(), QByteArray());
}

void TestOpenFailures::portOpenElsewhereIsBusy()
{
    DeviceDir dir;
    PtyPair pty;
    QVERIFY(pty.isValid());
    QVERIFY(pty.linkAs(dir.comPath(3)));
    // The other holder opens the device by its own name; the link must not slip past its lock.
    QSerialPort other;
    other.setPortName(pty.slavePath());
    QVERIFY(other.open(QIODevice::ReadWrite));

    MSComm comm;
    OpenHostLink(comm, 3, HostSettings{});
    QVERIFY(!comm.PortOpen());
    const QString reason = comm.lastOpenError();
    QVERIFY2(reason.contains("is busy") && reason.contains("lock file"), qPrintable(reason));
    // The lock name is derived from the slave path: mid(5) drops "/dev/" and each further '/'
    // becomes '_', so /dev/pts/4 gives "LCK..pts_4".
    QVERIFY2(reason.contains("LCK.." + pty.slavePath().mid(5).replace('/', '_')), qPrintable(reason));
    // The other holder lives in this same process, so the lock must name this test's own PID.
    QVERIFY2(reason.contains(QString("process %1").arg(QCoreApplication::applicationPid())),
             qPrintable(reason));

    // Once the other holder lets go, the next open succeeds.
    other.close();
    // The same MSComm is opened again after its failed open, which must leave it able to try once
    // more.
    OpenHostLink(comm, 3, HostSettings{});
    QVERIFY(comm.PortOpen());
}

void TestOpenFailures::noPermissionTellsToJoinDialout_data()
{
    QTest::addColumn<QString>("groupName");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("advice");
    // The join command only where joining would help.
    QTest::newRow("the group grants access") << "dialout" << 0660
        << "It belongs to user root and group dialout. To join that group, run \"sudo usermod -aG dialout $USER\", "
           "then log out and log in again.";
    // With mode 0600 the group has no rights, so joining it would not help and the advice must
    // send the operator elsewhere.
    QTest::newRow("only the owner may") << "root" << 0600
        << "It belongs to user root and group root, which may not read and write it: ask the system's administrator "
           "for access, or install a udev rule that gives it (vx3915-ctl udev-rule).";
}

void TestOpenFailures::noPermissionTellsToJoinDialout()
{
    QFETCH(QString, groupName);
    QFETCH(int, mode);
    QFETCH(QString, advice);
    if (!RunsAsRoot())
        QSKIP("needs root: the device is given to root and the open is tried as \"nobody\"");
    DeviceDir dir;
    // The folder gets rwx for its owner and r-x for others so that "nobody" can reach the COM1
    // link inside it.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                  | QFile::ReadOther | QFile::ExeOther));
    PtyPair pty;
    QVERIFY(pty.isValid());
    QVERIFY(pty.linkAs(dir.comPath(1)));
    const struct group *entry = ::getgrnam(groupName.toLatin1().constData());
    if (entry == nullptr)
        QSKIP("this system has no such group");
    // The slave goes to uid 0 and the row's group, with the row's mode, so "nobody" is outside
    // both the user and the group.
    QCOMPARE(::chown(pty.slavePath().toLocal8Bit().constData(), 0, entry->gr_gid), 0);
    QCOMPARE(::chmod(pty.slavePath().toLocal8Bit().constData(), mode_t(mode)), 0);

    const ChildReport report = RunAsNobody("noAccess");
    QVERIFY2(report.exitCode == 0, qPrintable(report.output));
    QVERIFY2(report.output.contains("exists=1"), qPrintable(report.output));
    QVERIFY2(report.output.contains("open=0"), qPrintable(report.output));
    // The advice must follow "refuses permission. " directly, so the row decides between the join
    // command and the administrator text.
    QVERIFY2(report.output.contains("refuses permission. " + advice), qPrintable(report.output));
}

void TestOpenFailures::portHeldExclusively()
{
    if (!RunsAsRoot())
        QSKIP("needs root: the open is tried as \"nobody\", whom exclusive mode binds");
    // The child both holds the slave with TIOCEXCL and tries COM1, so exclusive mode, not a lock
    // file, must be the cause reported.
    const ChildReport report = RunAsNobody("heldExclusively");
    QVERIFY2(report.exitCode == 0, qPrintable(report.output));
    QVERIFY2(report.output.contains("exists=1"), qPrintable(report.output));
    QVERIFY2(report.output.contains("open=0"), qPrintable(report.output));
    QVERIFY2(report.output.contains("holds it exclusively"), qPrintable(report.output));
}

void TestOpenFailures::outsideTextIsEscaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain name") << "minicom" << "minicom";
    QTest::newRow("CR LF") << "a\r\nb" << "a\\x0d\\x0ab";
    QTest::newRow("tab, NUL, DEL, C1") << QString("t\tn") + QChar(0) + QString::fromUtf16(u"d\x7f\x85") << "t\\x09n\\x00d\\x7f\\x85";
    QTest::newRow("right-to-left override and isolate") << QString::fromUtf16(u"x\u202Ey\u2066z\u200F")
                                                        << "x\\u202ey\\u2066z\\u200f";
    QTest::newRow("line separator") << QString::fromUtf16(u"a\u2028b") << "a\\u2028b";
    QTest::newRow("letters beyond ASCII stay") << QString::fromUtf16(u"Grüße Ж") << QString::fromUtf16(u"Grüße Ж");
}

void TestOpenFailures::outsideTextIsEscaped()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(EscapeControlCharacters(text), shown);
}

// A lock file names its holder in whatever the holder wrote: a line break and an override in
// it must not reach the operator as such.
void TestOpenFailures::lockHolderNameCannotFakeLogLines()
{
    DeviceDir dir;
    PtyPair pty;
    QVERIFY(pty.isValid());
    QVERIFY(pty.linkAs(dir.comPath(3)));
    // The lock goes where LockFileNameFor and /var/lock put it for the slave, which is where the
    // open of COM3 looks.
    const QString lockPath = "/var/lock/" + LockFileNameFor(pty.slavePath());
    QFile lock(lockPath);
    // NewOnly refuses a lock that already exists, so a real holder's lock is never overwritten.
    if (!lock.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        QSKIP("cannot write a lock file in /var/lock");
    // Another host's lock is never taken for stale.
    lock.write(QByteArray::number(QCoreApplication::applicationPid()) + "\nfake\rCOM3 connected\xe2\x80\xae"
               + "\nelsewhere\n");
    lock.close();

    MSComm comm;
    OpenHostLink(comm, 3, HostSettings{});
    // The lock is removed before any check, so a failing QVERIFY, which returns at once, cannot
    // leave it behind.
    QFile::remove(lockPath);
    QVERIFY(!comm.PortOpen());
    const QString reason = comm.lastOpenError();
    // The CR and the override appear in escaped form, and the holder's name runs on into ",
    // process" within the same line.
    QVERIFY2(reason.contains("fake\\x0dCOM3 connected\\u202e, process"), qPrintable(reason));
    QVERIFY(!reason.contains('\r') && !reason.contains('\n') && !reason.contains(QChar(0x202E)));
}

void TestOpenFailures::lockFileThatIsNoFileAnswersAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    QTest::newRow("FIFO") << "fifo" << "the lock file is not a regular file";
    QTest::newRow("link to /dev/zero") << "link" << "the lock file is not a regular file";
    // The file is made 100000000 bytes long by truncate, above the size the reader accepts.
    QTest::newRow("100 MB file") << "huge" << "the lock file is too large";
}

// /run/lock is world-writable: a FIFO there made Connect hang for good, a link to /dev/zero
// spun with growing memory. The open runs in a child process so that a hang fails the test.
void TestOpenFailures::lockFileThatIsNoFileAnswersAtOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    if (::access("/var/lock", W_OK) != 0)
        QSKIP("needs to write in /var/lock (CI runs as root)");
    DeviceDir dir;
    PtyPair pty;
    QVERIFY(pty.isValid());
    QVERIFY(pty.linkAs(dir.comPath(3)));
    // Kept as local 8-bit bytes for the POSIX calls below.
    const QByteArray lock = ("/var/lock/" + LockFileNameFor(pty.slavePath())).toLocal8Bit();
    if (kind == "fifo")
        QCOMPARE(::mkfifo(lock.constData(), 0666), 0);
    else if (kind == "link")
        QCOMPARE(::symlink("/dev/zero", lock.constData()), 0);
    else
        QVERIFY(QFile(QString::fromLocal8Bit(lock)).open(QIODevice::WriteOnly) && ::truncate(lock.constData(), 100000000) == 0);

    // A hang in the child ends after 10 s with exit code -1, which the check below turns into a
    // failure.
    const ChildReport report = RunHere("openCom3", 10000);
    // The port list asks the same without opening.
    const auto failure = FailureWithoutOpening(dir.comPath(3));
    ::unlink(lock.constData());
    // The probe must report the same lock as the cause, without opening the device.
    QVERIFY(failure && failure->cause == OpenFailure::Cause::Locked);
    QVERIFY2(report.exitCode == 0, "the open did not end within 10 s");
    QVERIFY2(report.output.contains("open=0"), qPrintable(report.output));
    // A lock file that cannot be read counts as held by an unknown process, and the reason in
    // parentheses tells which rule refused it.
    QVERIFY2(report.output.contains("is busy") && report.output.contains("held by an unknown process (" + why + ")"),
             qPrintable(report.output));
}

void TestOpenFailures::notASerialPort_data()
{
    QTest::addColumn<QString>("target");
    // A target without a leading '/' is a name inside the DeviceDir, made by the test itself.
    QTest::newRow("regular file") << "file";
    QTest::newRow("directory") << "folder";
    QTest::newRow("/dev/null") << "/dev/null";
    // Terminals that no serial driver runs: they would open and take the frames.
    QTest::newRow("/dev/ptmx") << "/dev/ptmx";
    QTest::newRow("/dev/tty") << "/dev/tty";
}

void TestOpenFailures::notASerialPort()
{
    QFETCH(QString, target);
    DeviceDir dir;
    QFile file(dir.path() + "/file");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    // COM3 becomes a link to the row's target, so the open path sees a link to something that is
    // not a serial device.
    QVERIFY(QFile::link(target.startsWith('/') ? target : dir.path() + '/' + target, dir.comPath(3)));

    MSComm comm;
    OpenHostLink(comm, 3, HostSettings{});
    QVERIFY(!comm.PortOpen());
    // The whole message is fixed, and it names the COM3 link's own path, not the target it points
    // at.
    QCOMPARE(comm.lastOpenError(), QString("COM3 (%1) is not a serial port.").arg(dir.comPath(3)));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A non-empty ChildVariable means this process was started by RunAsNobody or RunHere, so it
    // runs one routine and exits instead of the tests.
    const QByteArray routine = qgetenv(ChildVariable);
    if (!routine.isEmpty())
        return RunChild(routine);
    TestOpenFailures test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_openfailures.moc"
