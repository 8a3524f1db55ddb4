#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A program that has a device open without taking its lock (ModemManager probing a new
// adapter, a terminal program): its reads take our replies, its writes mix with them.
struct PortUser {
    qint64 pid = 0;
    QString program; // its name as the system knows it, escaped
};

// Who has the device open, as far as this user may see under /proc.
struct PortUsage {
    QList<PortUser> others; // this process left out
    // Processes whose open files only their owner or root may see (ModemManager runs as root):
    // any of them may hold the device unseen.
    int unchecked = 0;
};

// Looks at every process under /proc for the device (links followed).
PortUsage FindPortUsers(const QString &devicePath);
// The others of FindPortUsers().
QList<PortUser> OtherProcessesUsing(const QString &devicePath);

// "COM1 is also open in ModemManager (process 812): its replies would be mixed with ours";
// empty when users is empty.
QString SharedPortText(const QString &portName, const QList<PortUser> &users);
// How to keep a program that is known to take serial adapters away from them (brltty,
// ModemManager); empty for any other program. Pure.
QString KeepAwayAdvice(const QString &program);
// The holders, "brltty (process 812)", joined by commas. Pure.
QString PortUsersText(const QList<PortUser> &users);
// KeepAwayAdvice of each holder that has one, one sentence each. Pure.
QString KeepAwayAdvice(const QList<PortUser> &users);

// That some processes could not be looked at, and how many; empty for none.
QString UncheckedProcessesText(const QString &portName, int unchecked);

// What the system says of one open descriptor (/proc/PID/fdinfo/FD). Pure.
struct DescriptorInfo {
    std::optional<unsigned> flags; // the open flags, when given
    int ttyIndex = -1;             // a pseudo-terminal master's slave number
};
DescriptorInfo ReadDescriptorInfo(const QByteArray &fdinfo);
// An O_PATH descriptor only names the file: it can neither read nor write it. Flags not
// given count as a holder.
bool CanReadOrWrite(const DescriptorInfo &info);
