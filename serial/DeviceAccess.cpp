/*
 * Explains why a device node could not be opened. DeviceAccessOf stats the node and looks up its
 * owner and group names. It also records whether the group has both read and write, whether this
 * process carries that group, and whether the user database lists the user in it. NoAccessAdvice
 * then checks those facts in that order and picks one message.
 */
#include "serial/DeviceAccess.h"

#include <QList>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString UserName(uid_t uid)
{
    const passwd *user = ::getpwuid(uid);
    // A uid with no passwd entry is shown as its number, and GroupName does the same for a gid.
    return user != nullptr ? QString::fromLocal8Bit(user->pw_name) : QString::number(uid);
}

QString GroupName(gid_t gid)
{
    const group *entry = ::getgrgid(gid);
    return entry != nullptr ? QString::fromLocal8Bit(entry->gr_name) : QString::number(gid);
}

bool ProcessHasGroup(gid_t gid)
{
    if (::getegid() == gid)
        return true;
    // The effective group is checked first because getgroups need not include it; a zero-size call
    // only counts the supplementary groups.
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    QList<gid_t> groups(count);
    const int got = ::getgroups(count, groups.data());
    // Only the first got entries are searched, in case the list shrank between the two calls.
    return got > 0 && groups.first(got).contains(gid);
}

bool ListedInGroup(gid_t gid)
{
    const passwd *user = ::getpwuid(::getuid());
    if (user == nullptr)
        return false;
    // The primary group in the passwd entry counts as membership, because gr_mem need not list
    // primary members.
    if (user->pw_gid == gid)
        return true;
    const QByteArray name(user->pw_name);
    const group *entry = ::getgrgid(gid);
    if (entry == nullptr)
        return false;
    for (char **member = entry->gr_mem; member != nullptr && *member != nullptr; ++member) {
        if (name == *member)
            return true;
    }
    return false;
}

} // namespace

DeviceAccess DeviceAccessOf(const QString &devicePath)
{
    struct stat node {};
    if (::stat(devicePath.toLocal8Bit().constData(), &node) != 0)
        return {};
    constexpr mode_t GroupReadWrite = S_IRGRP | S_IWGRP;
    return {UserName(node.st_uid), GroupName(node.st_gid), (node.st_mode & GroupReadWrite) == GroupReadWrite,
            ProcessHasGroup(node.st_gid), ListedInGroup(node.st_gid)};
}

QString NoAccessAdvice(const DeviceAccess &access)
{
    if (access.owner.isEmpty())
        return QStringLiteral("A folder on its way may not be entered, or the device may not be used: ask the "
                              "system's administrator.");
    const QString owners = QStringLiteral("It belongs to user %1 and group %2").arg(access.owner, access.group);
    if (!access.groupMayUse)
        return owners + QStringLiteral(", which may not read and write it: ask the system's administrator for "
                                       "access, or install a udev rule that gives it (vx3915-ctl udev-rule).");
    // inGroupNow is tested before inGroupDatabase, so a user in both is told the refusal comes
    // from elsewhere rather than to log in again.
    if (access.inGroupNow)
        return owners + QStringLiteral(", which you are in: something else refuses it (an access list or a "
                                       "security policy).");
    if (access.inGroupDatabase)
        return owners + QStringLiteral(". You are in %1, but this login began before you joined it: log out and "
                                       "log in again.").arg(access.group);
    return owners + QStringLiteral(". To join that group, run \"sudo usermod -aG %1 $USER\", then log out and log "
                                   "in again.").arg(access.group);
}
