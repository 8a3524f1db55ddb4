/*
 * Drives a vx3915-sim child process for a test. start() launches it with a frame log and a control
 * path in a private temporary folder, then waits for the pty path it prints first. frames()
 * rereads the whole log on each call, so commands() and waitForFrames() see lines logged since the
 * last call. stop(), also run by the destructor, ends the process.
 */
#include "SimConverter.h"

#include "DeviceDir.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

SimConverter::SimConverter() = default;

SimConverter::~SimConverter()
{
    stop();
}

QString SimConverter::framesPath() const
{
    return dir_.filePath(QStringLiteral("frames.log"));
}

QString SimConverter::controlPath() const
{
    return dir_.filePath(QStringLiteral("control"));
}

bool SimConverter::replaceUnit(int absentMs, const QString &deviceId)
{
    if (!isRunning())
        return false;
    // With O_NONBLOCK, opening a pipe that has no reader fails instead of waiting for one.
    const int fd = ::open(QFile::encodeName(controlPath()).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // With absentMs 2000 and an empty id this writes "replace 2000\n"; a given id follows after
    // one space.
    const QByteArray line = "replace " + QByteArray::number(absentMs) + (deviceId.isEmpty() ? "" : " " + deviceId.toLatin1()) + "\n";
    const bool written = ::write(fd, line.constData(), size_t(line.size())) == line.size();
    ::close(fd);
    return written;
}

bool SimConverter::startAsCom(const DeviceDir &dir, int n, const QStringList &options)
{
    return start(QStringList{QStringLiteral("--link"), dir.comPath(n)} + options);
}

bool SimConverter::start(const QStringList &options)
{
    // A second start() first ends any simulator still running and clears the old path and error.
    stop();
    error_.clear();
    slavePath_.clear();
    const QString program = qEnvironmentVariable("VX3915_SIM");
    if (program.isEmpty()) {
        error_ = QStringLiteral("VX3915_SIM is not set: it names the vx3915-sim binary");
        return false;
    }
    // The preload library belongs to the host; in the simulator it would report the
    // simulator's own settings.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LD_PRELOAD"));
    process_.setProcessEnvironment(environment);
    process_.setProgram(program);
    QFile::remove(controlPath());
    process_.setArguments(QStringList{QStringLiteral("--frames"), framesPath(), QStringLiteral("--control"), controlPath()}
                          + options);
    process_.start();

    // Waits up to five seconds for the first output line, giving up early if the process exits;
    // qMax keeps each wait at least 1 ms, since -1 would mean no time-out.
    QDeadlineTimer deadline(5000);
    while (!process_.canReadLine() && !deadline.hasExpired() && process_.state() != QProcess::NotRunning)
        process_.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    if (process_.canReadLine())
        slavePath_ = QString::fromLocal8Bit(process_.readLine().trimmed());
    // With no path, a short wait lets a failing process exit so that its standard error can go
    // into the message.
    if (slavePath_.isEmpty()) {
        process_.waitForFinished(200);
        error_ = QStringLiteral("vx3915-sim did not start: %1 %2")
                     .arg(process_.errorString(), QString::fromLocal8Bit(process_.readAllStandardError()));
        stop();
        return false;
    }
    return true;
}

void SimConverter::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // SIGTERM lets the simulator quit its event loop; kill() follows only when five seconds pass
    // without an exit.
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool SimConverter::isRunning() const
{
    return process_.state() == QProcess::Running;
}

QList<SimFrame> SimConverter::frames() const
{
    QList<SimFrame> frames;
    QFile log(framesPath());
    if (!log.open(QIODevice::ReadOnly))
        return frames;
    // <ms> <command> <payload hex or -> <speed> <parity> <report|pty> <outcome>
    while (!log.atEnd()) {
        // Lines that do not split into exactly seven space-separated fields are skipped.
        const QByteArrayList fields = log.readLine().trimmed().split(' ');
        if (fields.size() != 7)
            continue;
        SimFrame frame;
        frame.msSinceEpoch = fields[0].toLongLong();
        frame.command = fields[1];
        // A dash stands for an empty payload; otherwise hex such as 0a1b becomes the bytes 0x0a
        // and 0x1b.
        frame.payload = fields[2] == "-" ? QByteArray() : QByteArray::fromHex(fields[2]);
        frame.speed = fields[3].toUInt();
        frame.parity = QString::fromLatin1(fields[4]);
        frame.fromReport = fields[5] == "report";
        frame.outcome = QString::fromLatin1(fields[6]);
        frames.append(frame);
    }
    return frames;
}

QByteArrayList SimConverter::commands() const
{
    QByteArrayList words;
    for (const SimFrame &frame : frames())
        words.append(frame.command);
    return words;
}

bool SimConverter::waitForFrames(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    // Polls every 10 ms, with QTest::qWait processing events in between.
    while (frames().size() < count) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}
