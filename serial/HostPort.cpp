#include "serial/HostPort.h"

#include "serial/OpenSerialPort.h"
#include "serial/PortTimings.h"
#include "serial/ReconfigureOpenPort.h"

#include <QScopedValueRollback>
#include <QSerialPort>
#include <QThread>

HostPort::HostPort(QObject *parent)
    : QObject(parent)
    , port_(new QSerialPort(this))
{
    // Bounded: what is not read yet stays in the system's buffer, nothing is dropped here.
    port_->setReadBufferSize(hostPortHoldsAtMost);
    connect(port_, &QSerialPort::readyRead, this, [this] {
        if (!pulling_)
            emit inputArrived();
    });
    connect(port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if (error == QSerialPort::ReadError || error == QSerialPort::WriteError || error == QSerialPort::ResourceError)
            judgeFailure();
    });
}

HostPort::~HostPort()
{
    port_->disconnect(this);
    if (port_->isOpen())
        port_->close();
}

std::optional<OpenFailure> HostPort::open(const QString &devicePath, const LineSettings &line, const QString &label)
{
    lossReason_.reset();
    label_ = label;
    const PortOpening opening = OpenSerialPort(*port_, devicePath, line);
    if (opening.failure)
        return opening.failure;
    openedPath_ = opening.openedPath;
    return std::nullopt;
}

bool HostPort::reconfigure(const LineSettings &line)
{
    if (!isUsable())
        return false;
    DrainOutput(*port_, drainBeforeCloseMs);
    if (!ReconfigureOpenPort(*port_, line))
        return false;
    // As an open does: nothing that came before counts.
    port_->clear();
    port_->clearError();
    return true;
}

void HostPort::close()
{
    if (!port_->isOpen())
        return;
    if (!lost())
        DrainOutput(*port_, drainBeforeCloseMs);
    port_->close();
}

bool HostPort::isOpen() const
{
    return port_->isOpen();
}

QString HostPort::lossText(LossTextEnding ending) const
{
    return lossReason_ ? DeviceLossText(label_, *lossReason_, ending) : QString();
}

bool HostPort::write(const QByteArray &bytes)
{
    if (!isUsable())
        return false;
    port_->write(bytes);
    // QSerialPort writes only when the event loop runs, but callers sleep between frames and
    // the command line runs no loop: hand the bytes to the system now.
    const QDeadlineTimer deadline(writeHandOverMs);
    const QScopedValueRollback pulling(pulling_, true);
    while (isUsable() && port_->bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (port_->waitForBytesWritten(int(deadline.remainingTime())))
            continue;
        const QSerialPort::SerialPortError error = port_->error();
        if (error == QSerialPort::TimeoutError)
            break;
        // A failure the port did not report as a read or write one (a poll that failed).
        if (error != QSerialPort::NoError && checkDevice())
            port_->clearError();
    }
    return !lost();
}

bool HostPort::waitForInput(int timeoutMs)
{
    if (!isUsable())
        return false;
    if (port_->bytesAvailable() > 0)
        return true;
    const int clearedBefore = clearedFailures_;
    {
        const QScopedValueRollback pulling(pulling_, true);
        if (port_->waitForReadyRead(qMax(0, timeoutMs)))
            return true;
    }
    if (lost())
        return false;
    bool failed = clearedFailures_ != clearedBefore;
    const QSerialPort::SerialPortError error = port_->error();
    if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError) {
        if (!checkDevice())
            return false;
        failed = true;
    }
    if (failed)
        QThread::msleep(failedWaitPauseMs);
    port_->clearError();
    return false;
}

void HostPort::pullWaitingInput(QDeadlineTimer deadline)
{
    // Each wait reads one chunk of what the system holds.
    const QScopedValueRollback pulling(pulling_, true);
    while (isUsable() && !deadline.hasExpired() && port_->bytesAvailable() < hostPortHoldsAtMost
           && port_->waitForReadyRead(0)) {
    }
}

qint64 HostPort::bytesAvailable() const
{
    return port_->bytesAvailable();
}

QByteArray HostPort::read(qint64 atMost)
{
    return port_->read(atMost);
}

QByteArray HostPort::readAll()
{
    return port_->readAll();
}

void HostPort::discardInput()
{
    if (!isUsable())
        return;
    pullWaitingInput(QDeadlineTimer(discardInputAtMostMs));
    port_->readAll();
    port_->clearError();
}

bool HostPort::checkDevice()
{
    if (!isUsable())
        return false;
    if (const auto reason = DeviceLossReason(ProbeDevice(int(port_->handle()), openedPath_))) {
        markLost(*reason);
        return false;
    }
    return true;
}

void HostPort::judgeFailure()
{
    // The error code and its errno say little: a read that found nothing because another read
    // took the bytes first comes back as a ReadError too. The descriptor tells.
    if (!checkDevice())
        return;
    port_->clearError();
    ++clearedFailures_;
    // Qt switches its read notifier off after a ResourceError; this switches it on again.
    port_->setReadBufferSize(hostPortHoldsAtMost);
}

void HostPort::markLost(const QString &reason)
{
    lossReason_ = reason;
    emit deviceLost();
}
