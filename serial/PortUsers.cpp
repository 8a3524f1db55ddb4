/*
 * Finds which other processes have a character device open by walking /proc, without opening the
 * device, and words what it finds for the operator. FindPortUsers stats the path for its device
 * number, then scans each numeric /proc entry except this process's own. A descriptor pointing at
 * the same device counts as a hold when its fdinfo flags lack O_PATH, unless that process also
 * holds the pseudo-terminal master driving that slave. Processes whose fd folder is refused count
 * as unchecked, kernel threads aside. The text functions name the holders and add advice for known
 * programs.
 */
#include "serial/PortUsers.h"

#include "serial/EscapedText.h"
#include "serial/OutsideFile.h"

#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A process name is at most 15 characters; a bound all the same.
constexpr qsizetype ProcessNameAtMost = 256;
// An fdinfo record is a few lines; more for an epoll or inotify descriptor, never this much.
constexpr qsizetype DescriptorInfoAtMost = 4096;

qint64 ProcessNumberOf(const char *name)
{
    char *end = nullptr;
    // Only a name made wholly of a positive number is a process: for "self", "." or ".." strtoll
    // stops at once, so end equals name and the result is 0.
    const long long pid = std::strtoll(name, &end, 10);
    return end != name && *end == '\0' && pid > 0 ? qint64(pid) : 0;
}

// Unix 98 pseudo-terminal slaves, /dev/pts/N.
constexpr unsigned FirstPtySlaveMajor = 136;
constexpr unsigned LastPtySlaveMajor = 143;
// /dev/ptmx: every pseudo-terminal's master side.
constexpr unsigned PtyMasterMajor = 5;
constexpr unsigned PtyMasterMinor = 2;

// The number N of /dev/pts/N; -1 for any other device.
int PtyNumberOf(dev_t device)
{
    if (major(device) < FirstPtySlaveMajor || major(device) > LastPtySlaveMajor)
        return -1;
    // Each major holds 256 minors: major 137, minor 4 is /dev/pts/260.
    return int((major(device) - FirstPtySlaveMajor) * 256 + minor(device));
}

DescriptorInfo DescriptorInfoAt(const QByteArray &fdInfoPath)
{
    const OutsideFile info = ReadOutsideFile(QString::fromLocal8Bit(fdInfoPath), {.atMost = DescriptorInfoAtMost});
    // An unreadable fdinfo gives a DescriptorInfo with neither field set, which CanReadOrWrite
    // takes as a hold.
    return info.state == OutsideFile::State::Read ? ReadDescriptorInfo(info.bytes) : DescriptorInfo{};
}

// The value of the line "key:\tvalue"; empty when there is none.
QByteArray FieldOf(const QByteArray &text, const QByteArray &key)
{
    for (const QByteArray &line : text.split('\n')) {
        // The colon is part of the match, so a key never matches a longer key that begins with it.
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed();
    }
    return {};
}

enum class Use { Holds, DoesNotHold, Unseen };

// Whether the process has the device open to read or write it. The program that plays the
// device on a pseudo-terminal's master side (a simulator) holds the slave too; it is the
// device, not another user.
Use UseOfDevice(qint64 pid, dev_t device)
{
    const QByteArray process = "/proc/" + QByteArray::number(pid);
    DIR *descriptors = ::opendir((process + "/fd").constData());
    if (descriptors == nullptr)
        return errno == EACCES ? Use::Unseen : Use::DoesNotHold;
    const int ptyNumber = PtyNumberOf(device);
    bool holdsDevice = false;
    bool playsDevice = false;
    while (const dirent *entry = ::readdir(descriptors)) {
        if (entry->d_name[0] == '.')
            continue;
        struct stat node {};
        // stat follows the descriptor's link to what it has open, without opening anything.
        if (::stat((process + "/fd/" + entry->d_name).constData(), &node) != 0 || !S_ISCHR(node.st_mode))
            continue;
        // Compared by device number, so every name of the device counts.
        if (node.st_rdev == device)
            holdsDevice = holdsDevice || CanReadOrWrite(DescriptorInfoAt(process + "/fdinfo/" + entry->d_name));
        else if (ptyNumber >= 0 && major(node.st_rdev) == PtyMasterMajor && minor(node.st_rdev) == PtyMasterMinor
                 && DescriptorInfoAt(process + "/fdinfo/" + entry->d_name).ttyIndex == ptyNumber)
            playsDevice = true;
    }
    ::closedir(descriptors);
    // A simulator holding both the master of /dev/pts/N and that slave is the device itself, not
    // another user.
    return holdsDevice && !playsDevice ? Use::Holds : Use::DoesNotHold;
}

// A kernel thread (or a process that has ended) has an empty command line and no open files.
bool IsKernelThread(qint64 pid)
{
    // With atMost 0, only an empty command line reads as Read; any byte makes it TooLarge and a
    // vanished file Missing, both false.
    const OutsideFile line = ReadOutsideFile(QStringLiteral("/proc/%1/cmdline").arg(pid), {.atMost = 0});
    return line.state == OutsideFile::State::Read;
}

QString ProgramOf(qint64 pid)
{
    const OutsideFile comm = ReadOutsideFile(QStringLiteral("/proc/%1/comm").arg(pid), {.atMost = ProcessNameAtMost});
    if (comm.state != OutsideFile::State::Read)
        return {};
    return EscapeControlCharacters(QString::fromUtf8(comm.bytes).trimmed());
}

} // namespace

DescriptorInfo ReadDescriptorInfo(const QByteArray &fdinfo)
{
    DescriptorInfo info;
    bool ok = false;
    // The kernel writes the open flags in octal, such as "flags:\t0100002".
    const unsigned flags = FieldOf(fdinfo, "flags").toUInt(&ok, 8);
    if (ok)
        info.flags = flags;
    const int ttyIndex = FieldOf(fdinfo, "tty-index").toInt(&ok);
    if (ok && ttyIndex >= 0)
        info.ttyIndex = ttyIndex;
    return info;
}

bool CanReadOrWrite(const DescriptorInfo &info)
{
    // Unknown flags count as able to read or write, so an unreadable descriptor is reported rather
    // than missed.
    return !info.flags || (*info.flags & unsigned(O_PATH)) == 0;
}

PortUsage FindPortUsers(const QString &devicePath)
{
    struct stat target {};
    if (::stat(devicePath.toLocal8Bit().constData(), &target) != 0 || !S_ISCHR(target.st_mode))
        return {};
    DIR *processes = ::opendir("/proc");
    if (processes == nullptr)
        return {};
    PortUsage usage;
    const qint64 self = ::getpid();
    while (const dirent *entry = ::readdir(processes)) {
        const qint64 pid = ProcessNumberOf(entry->d_name);
        // This process's own open of the port is never another user.
        if (pid == 0 || pid == self)
            continue;
        switch (UseOfDevice(pid, target.st_rdev)) {
        case Use::Holds: usage.others.append({pid, ProgramOf(pid)}); break;
        case Use::Unseen:
            // Unseen processes are only counted, not named.
            if (!IsKernelThread(pid))
                ++usage.unchecked;
            break;
        case Use::DoesNotHold: break;
        }
    }
    ::closedir(processes);
    return usage;
}

QList<PortUser> OtherProcessesUsing(const QString &devicePath)
{
    return FindPortUsers(devicePath).others;
}

QString PortUsersText(const QList<PortUser> &users)
{
    QStringList holders;
    for (const PortUser &user : users) {
        // A holder whose name could not be read is named by its number alone, as "process 123".
        holders << (user.program.isEmpty() ? QStringLiteral("process %1").arg(user.pid)
                                           : QStringLiteral("%1 (process %2)").arg(user.program).arg(user.pid));
    }
    return holders.join(QStringLiteral(", "));
}

QString KeepAwayAdvice(const QString &program)
{
    if (program == QLatin1String("brltty"))
        return QStringLiteral("brltty, the braille display driver, takes USB serial adapters for braille displays: "
                              "without a braille display here, remove it with \"sudo apt remove brltty\"");
    if (program == QLatin1String("ModemManager"))
        return QStringLiteral("ModemManager probes new adapters for a modem: keep it away from this one with a udev "
                              "rule (vx3915-ctl udev-rule), or stop it with \"sudo systemctl stop ModemManager\"");
    return {};
}

QString KeepAwayAdvice(const QList<PortUser> &users)
{
    QStringList advice;
    for (const PortUser &user : users) {
        const QString text = KeepAwayAdvice(user.program);
        // Each piece of advice appears once, however many processes of that program hold the port.
        if (!text.isEmpty() && !advice.contains(text))
            advice << text;
    }
    return advice.join(QStringLiteral(". "));
}

QString SharedPortText(const QString &portName, const QList<PortUser> &users)
{
    // Empty when nobody else holds the port.
    if (users.isEmpty())
        return {};
    const QString shared =
        QStringLiteral("%1 is also open in %2: its replies would be mixed with ours").arg(portName, PortUsersText(users));
    const QString advice = KeepAwayAdvice(users);
    return advice.isEmpty() ? shared : shared + QStringLiteral(". ") + advice;
}

QString UncheckedProcessesText(const QString &portName, int unchecked)
{
    if (unchecked <= 0)
        return {};
    // One process is worded in the singular; 3 gives "3 processes of other users".
    const QString whose = unchecked == 1 ? QStringLiteral("1 process of another user")
                                         : QStringLiteral("%1 processes of other users").arg(unchecked);
    return QStringLiteral("%1 could not be checked for %2: only root may see what they have open, and one of "
                          "them (ModemManager runs as root) may have the port open too")
        .arg(whose, portName);
}
