#pragma once

#include <QList>
#include <QString>

// A program that has a device open without taking its lock (ModemManager probing a new
// adapter, a terminal program): its reads take our replies, its writes mix with them.
struct PortUser {
    qint64 pid = 0;
    QString program; // its name as the system knows it, escaped
};

// Other processes with the device (links followed) open, among those whose open files this
// user may see under /proc. This process is left out.
QList<PortUser> OtherProcessesUsing(const QString &devicePath);

// "COM1 is also open in ModemManager (process 812): its replies would be mixed with ours";
// empty when users is empty.
QString SharedPortText(const QString &portName, const QList<PortUser> &users);
