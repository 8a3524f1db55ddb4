#pragma once

#include <QByteArray>
#include <QString>

// The host's line settings at the moment a frame arrived.
struct HostLine
{
    unsigned speed = 0;
    // Exact when the host's preload library reported it: "None", "Even", "Odd", "Mark" or
    // "Space". Without a report only PARODD is visible: "Odd" or "NotOdd".
    QString parity;
    int dataBits = 8;
    int stopBits = 1;
    bool fromReport = false;
};

// The settings as the pty shows them from the master side.
HostLine PtyLine(unsigned speed, bool parityOdd);

// Parses a report of the preload library ("speed=9600 parity=Even data=8 stop=1"). A report
// only counts when it agrees with what the pty itself shows: otherwise it is left over from
// an earlier program and the pty's view is returned.
HostLine CombinedLine(const HostLine &fromPty, const QByteArray &reportText);

// Whether a converter whose line runs at speed and parity (index in the parity list) can
// understand a host with these settings.
bool Understands(const HostLine &host, unsigned speed, int parityIndex);

// "9600 Even report" and the like, for logs.
QString Describe(const HostLine &line);
