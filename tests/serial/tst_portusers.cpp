/*
 * Checks how the port-user lookup decides who else has a serial port open. descriptorInfo passes
 * fdinfo texts straight to ReadDescriptorInfo and CanReadOrWrite. The other two tests open a
 * pseudo-terminal pair, fork a holder that opens its slave side with given flags, and ask
 * OtherProcessesUsing or FindPortUsers which processes they find. Each forked process sits in a
 * Child whose destructor kills and reaps it, so a failed QVERIFY that returns early leaves no
 * process behind. The root-only test forks a second child that drops to an unprivileged user and
 * sends its counts back through a pipe.
 */
#include "PtyPair.h"
#include "serial/PortUsers.h"

#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

// Lets QTest carry std::optional<unsigned> as a data column and compare it with QCOMPARE.
Q_DECLARE_METATYPE(std::optional<unsigned>)

namespace {

// A child process, killed at the end of the test.
struct Child {
    pid_t pid = -1;
    // Kills first and then waits, so the child is reaped and not left as a zombie. pid stays -1
    // when fork was never called or failed, so the kill is skipped; inside the child pid is 0, and
    // the child leaves through _exit before any destructor runs.
    ~Child()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// Forks a process that holds path open with `flags` and nothing else of the test's (not the
// pseudo-terminal's master, which would make it the device's player). True once it holds it.
bool StartHolder(Child &child, const QByteArray &path, int flags)
{
    // The child writes on this pipe whether its open succeeded. The parent blocks on the read, so
    // the lookup cannot run before the holder has the device open.
    int ready[2];
    if (::pipe(ready) != 0)
        return false;
    child.pid = ::fork();
    if (child.pid == 0) {
        ::dup2(ready[1], STDOUT_FILENO);
        ::close_range(3, ~0U, 0);
        // close_range has already closed every descriptor from 3 up, including the master and both
        // pipe ends, so this open is the child's only extra descriptor. Stdout, duplicated from
        // the pipe's write end, still carries the answer.
        const char held = ::open(path.constData(), flags) >= 0 ? '1' : '0';
        (void)!::write(STDOUT_FILENO, &held, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char held = '0';
    // A failed fork stops the check before the read. A child that exits without writing makes read
    // return 0, and held stays at its starting '0', so either way the result is false.
    const bool ok = child.pid > 0 && ::read(ready[0], &held, 1) == 1 && held == '1';
    ::close(ready[0]);
    return ok;
}

// The looker switches to this user and group id so that it is no longer root.
constexpr uid_t Nobody = 65534;

} // namespace

// Who else has a serial port open: only those that can read or write it, and a count of those
// that this user cannot look at.
class PortUsersTest : public QObject
{
    Q_OBJECT
private slots:
    void descriptorInfo_data();
    void descriptorInfo();
    void onlyReadersAndWritersHoldThePort_data();
    void onlyReadersAndWritersHoldThePort();
    void processesOfOtherUsersAreCounted();
};

// Each row is an fdinfo text in the kernel's layout, with flags written in octal. It gives the
// flags, the tty-index (-1 when there is no such line) and the verdict the code should reach. Rows
// whose flags cannot be read all yield an empty optional and still count as holders, so the lookup
// leans toward reporting a process.
void PortUsersTest::descriptorInfo_data()
{
    QTest::addColumn<QByteArray>("fdinfo");
    QTest::addColumn<std::optional<unsigned>>("flags");
    QTest::addColumn<int>("ttyIndex");
    QTest::addColumn<bool>("canReadOrWrite");
    QTest::newRow("a serial port open to read and write")
        << QByteArray("pos:\t0\nflags:\t0104002\nmnt_id:\t25\nino:\t1045\n") << std::optional<unsigned>(0104002) << -1 << true;
    QTest::newRow("O_PATH with O_CLOEXEC")
        << QByteArray("pos:\t0\nflags:\t012100000\nmnt_id:\t25\nino:\t1045\n") << std::optional<unsigned>(012100000)
        << -1 << false;
    QTest::newRow("a pseudo-terminal's master")
        << QByteArray("pos:\t0\nflags:\t0102002\nmnt_id:\t26\nino:\t2\ntty-index:\t7\n")
        << std::optional<unsigned>(0102002) << 7 << true;
    QTest::newRow("flags not in octal") << QByteArray("pos:\t0\nflags:\t0x8000\n") << std::optional<unsigned>() << -1 << true;
    QTest::newRow("no flags line: counts as a holder")
        << QByteArray("pos:\t0\nmnt_id:\t25\n") << std::optional<unsigned>() << -1 << true;
    // The whole key must match: a key that only ends in flags yields no flags.
    QTest::newRow("a key that only ends in flags") << QByteArray("eflags:\t010000000\n") << std::optional<unsigned>()
                                                   << -1 << true;
}

void PortUsersTest::descriptorInfo()
{
    QFETCH(QByteArray, fdinfo);
    QFETCH(std::optional<unsigned>, flags);
    QFETCH(int, ttyIndex);
    QFETCH(bool, canReadOrWrite);
    const DescriptorInfo info = ReadDescriptorInfo(fdinfo);
    QCOMPARE(info.flags, flags);
    QCOMPARE(info.ttyIndex, ttyIndex);
    QCOMPARE(CanReadOrWrite(info), canReadOrWrite);
}

void PortUsersTest::onlyReadersAndWritersHoldThePort_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("holds");
    QTest::newRow("read and write") << (O_RDWR | O_NOCTTY) << true;
    QTest::newRow("read only") << (O_RDONLY | O_NOCTTY) << true;
    // An O_PATH descriptor only names the file, so a process holding one must not be reported.
    QTest::newRow("O_PATH: names it, cannot use it") << (O_PATH | O_CLOEXEC) << false;
}

void PortUsersTest::onlyReadersAndWritersHoldThePort()
{
    QFETCH(int, flags);
    QFETCH(bool, holds);
    PtyPair pty;
    QVERIFY(pty.isValid());
    Child holder;
    QVERIFY(StartHolder(holder, pty.slavePath().toLocal8Bit(), flags));

    // The test process itself holds the master and is not counted, so the holder is the only
    // possible result.
    const QList<PortUser> users = OtherProcessesUsing(pty.slavePath());
    QCOMPARE(users.size(), holds ? 1 : 0);
    if (holds)
        QCOMPARE(users.first().pid, qint64(holder.pid));
}

// An operator who is not root cannot see which files root's processes (ModemManager) have open.
void PortUsersTest::processesOfOtherUsersAreCounted()
{
    if (::geteuid() != 0)
        QSKIP("needs root, to look as another user");
    // A holder that root runs: the child below cannot see it.
    PtyPair pty;
    QVERIFY(pty.isValid());
    Child holder;
    QVERIFY(StartHolder(holder, pty.slavePath().toLocal8Bit(), O_RDWR | O_NOCTTY));
    const QByteArray device = pty.slavePath().toLocal8Bit();

    int answer[2];
    QCOMPARE(::pipe(answer), 0);
    Child looker;
    looker.pid = ::fork();
    if (looker.pid == 0) {
        int counted[2] = {-1, -1};
        // The supplementary groups and the gid must be dropped while the process is still root;
        // after setuid it may no longer change them. If any step fails, the counts stay -1 and the
        // parent's comparisons fail.
        if (::setgroups(0, nullptr) == 0 && ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0) {
            const PortUsage usage = FindPortUsers(QString::fromLocal8Bit(device));
            counted[0] = int(usage.others.size());
            counted[1] = usage.unchecked;
        }
        (void)!::write(answer[1], counted, sizeof counted);
        ::_exit(0);
    }
    ::close(answer[1]);
    int counted[2] = {-1, -1};
    // Blocks until the looker has written both counts or has exited.
    QCOMPARE(::read(answer[0], counted, sizeof counted), ssize_t(sizeof counted));
    ::close(answer[0]);
    QCOMPARE(counted[0], 0); // the holder goes unseen...
    QVERIFY2(counted[1] >= 2, qPrintable(QString::number(counted[1]))); // ...but it and this test are counted

    // As root every process can be inspected, so the holder is found as the one other user of the
    // port.
    const PortUsage asRoot = FindPortUsers(pty.slavePath());
    QCOMPARE(asRoot.others.size(), 1);
    // With no unchecked processes there is no warning text at all.
    QCOMPARE(UncheckedProcessesText(QStringLiteral("COM1"), 0), QString());
    QCOMPARE(UncheckedProcessesText(QStringLiteral("COM1"), 3),
             QStringLiteral("3 processes of other users could not be checked for COM1: only root may see what they "
                            "have open, and one of them (ModemManager runs as root) may have the port open too"));
}

QTEST_APPLESS_MAIN(PortUsersTest)
#include "tst_portusers.moc"
