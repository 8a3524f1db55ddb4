#pragma once

#include "SimConverter.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs vx3915-ctl (path in $VX3915_CTL) to its end and keeps what it printed.
struct CtlRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
    bool finished = false;
};

inline CtlRun RunCtl(const QStringList &arguments, const QByteArray &input = {}, int timeoutMs = 120000)
{
    QProcess ctl;
    ctl.start(qEnvironmentVariable("VX3915_CTL"), arguments);
    CtlRun run;
    if (!ctl.waitForStarted(10000))
        return run;
    if (!input.isEmpty())
        ctl.write(input);
    ctl.closeWriteChannel();
    run.finished = ctl.waitForFinished(timeoutMs) && ctl.exitStatus() == QProcess::NormalExit;
    run.exitCode = ctl.exitCode();
    run.out = ctl.readAllStandardOutput();
    run.err = QString::fromLocal8Bit(ctl.readAllStandardError());
    return run;
}

// A frame as the simulator logged it: command word and payload.
using WireFrame = QPair<QByteArray, QByteArray>;
using WireFrames = QList<WireFrame>;

inline WireFrame Wire(const char *command, const char *payloadHex = "")
{
    return {QByteArray(command), QByteArray::fromHex(payloadHex)};
}

inline WireFrames WireFramesOf(const QList<SimFrame> &frames)
{
    WireFrames wire;
    for (const SimFrame &frame : frames)
        wire.append({frame.command, frame.payload});
    return wire;
}

// The frames between the read before RESET and RESET itself, RESET included: what write sent.
inline WireFrames SentSettings(const QList<SimFrame> &frames)
{
    WireFrames sent;
    for (const SimFrame &frame : frames) {
        sent.append({frame.command, frame.payload});
        if (frame.command == "IPCONFIG")
            sent.clear();
        if (frame.command == "RESET")
            return sent;
    }
    return {};
}

// The simulator's factory settings as write sends them back, in the window's order, by hand
// from the frame table: 192.168.1.3, 192.168.1.0, 255.255.255.0, 8080, TCP,
// 12-11-02-23-28-08, 9600, None, 4320, 192.168.1.8, 8080, not a client.
inline WireFrames FactorySettingFrames()
{
    return {Wire("SETLIP", "c0a80103"),  Wire("SETGATE", "c0a80100"),    Wire("SETZYM", "ffffff00"),
            Wire("SETLPORTA", "1f90"),   Wire("SETPRO", "01"),           Wire("SETMAC", "121102232808"),
            Wire("COMBTL", "03"),        Wire("COMJY", "00"),            Wire("RSTTIME", "10e0"),
            Wire("SETSIPA", "c0a80108"), Wire("SETSPORTA", "1f90"),      Wire("USESVRA", "00"),
            Wire("RESET")};
}

inline QString Describe(const WireFrames &frames)
{
    QStringList lines;
    for (const WireFrame &frame : frames)
        lines << QString::fromLatin1(frame.first + ' ' + frame.second.toHex());
    return lines.join(QLatin1Char('\n'));
}
