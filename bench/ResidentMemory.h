#pragma once

#include <QFile>

// This process's resident memory from the kernel, in MiB: now (VmRSS) and at its peak so far
// (VmHWM, which only grows: measure each scenario in a process of its own).
inline double ResidentMiB(const char *field = "VmRSS:")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

inline double PeakResidentMiB()
{
    return ResidentMiB("VmHWM:");
}
