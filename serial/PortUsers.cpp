#include "serial/PortUsers.h"

#include "serial/EscapedText.h"
#include "serial/OutsideFile.h"

#include <QStringList>

#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A process name is at most 15 characters; a bound all the same.
constexpr qsizetype ProcessNameAtMost = 256;

qint64 ProcessNumberOf(const char *name)
{
    char *end = nullptr;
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
    return int((major(device) - FirstPtySlaveMajor) * 256 + minor(device));
}

// The pseudo-terminal a master descriptor serves, from the kernel's "tty-index" line.
int PtyNumberOfMaster(const QByteArray &fdInfoPath)
{
    const OutsideFile info = ReadOutsideFile(QString::fromLocal8Bit(fdInfoPath), {.atMost = 4096});
    const qsizetype at = info.bytes.indexOf("tty-index:");
    if (info.state != OutsideFile::State::Read || at < 0)
        return -1;
    bool ok = false;
    const int n = info.bytes.mid(at + 10, info.bytes.indexOf('\n', at) - at - 10).trimmed().toInt(&ok);
    return ok ? n : -1;
}

// Whether the process has the device open. The program that plays the device on a
// pseudo-terminal's master side (a simulator) holds the slave too; it is the device, not
// another user.
bool UsesDevice(qint64 pid, dev_t device)
{
    const QByteArray process = "/proc/" + QByteArray::number(pid);
    DIR *descriptors = ::opendir((process + "/fd").constData());
    if (descriptors == nullptr)
        return false;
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
        if (node.st_rdev == device)
            holdsDevice = true;
        else if (ptyNumber >= 0 && major(node.st_rdev) == PtyMasterMajor && minor(node.st_rdev) == PtyMasterMinor
                 && PtyNumberOfMaster(process + "/fdinfo/" + entry->d_name) == ptyNumber)
            playsDevice = true;
    }
    ::closedir(descriptors);
    return holdsDevice && !playsDevice;
}

QString ProgramOf(qint64 pid)
{
    const OutsideFile comm = ReadOutsideFile(QStringLiteral("/proc/%1/comm").arg(pid), {.atMost = ProcessNameAtMost});
    if (comm.state != OutsideFile::State::Read)
        return {};
    return EscapeControlCharacters(QString::fromUtf8(comm.bytes).trimmed());
}

} // namespace

QList<PortUser> OtherProcessesUsing(const QString &devicePath)
{
    struct stat target {};
    if (::stat(devicePath.toLocal8Bit().constData(), &target) != 0 || !S_ISCHR(target.st_mode))
        return {};
    QList<PortUser> users;
    DIR *processes = ::opendir("/proc");
    if (processes == nullptr)
        return {};
    const qint64 self = ::getpid();
    while (const dirent *entry = ::readdir(processes)) {
        const qint64 pid = ProcessNumberOf(entry->d_name);
        if (pid == 0 || pid == self || !UsesDevice(pid, target.st_rdev))
            continue;
        users.append({pid, ProgramOf(pid)});
    }
    ::closedir(processes);
    return users;
}

QString SharedPortText(const QString &portName, const QList<PortUser> &users)
{
    if (users.isEmpty())
        return {};
    QStringList holders;
    for (const PortUser &user : users) {
        holders << (user.program.isEmpty() ? QStringLiteral("process %1").arg(user.pid)
                                           : QStringLiteral("%1 (process %2)").arg(user.program).arg(user.pid));
    }
    return QStringLiteral("%1 is also open in %2: its replies would be mixed with ours")
        .arg(portName, holders.join(QStringLiteral(", ")));
}
