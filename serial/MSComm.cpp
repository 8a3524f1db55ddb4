#include "serial/MSComm.h"

#include "serial/DeviceLoss.h"
#include "serial/LineSettings.h"
#include "serial/OpenFailure.h"
#include "serial/OpenSerialPort.h"
#include "serial/PortMap.h"
#include "serial/ReconfigureOpenPort.h"

#include <QDeadlineTimer>
#include <QSerialPort>

namespace {

// How long Output may hold the event thread to hand its bytes to the system. The tty layer
// takes a frame at once; the bound only matters for a device that stopped reading.
constexpr int OutputHandOverMs = 2000;
// How long a close waits for the last frame to leave the line: a RESET of some 20 bytes takes
// 170 ms at 1200 bps.
constexpr int DrainBeforeCloseMs = 500;

} // namespace

struct MSComm::Private {
    QSerialPort *port = nullptr;
    int commPort = 1;
    QString settings = QStringLiteral("9600,N,8,1");
    LineSettings line;
    int inBufferSize = 1024;
    int outBufferSize = 512;
    int inputMode = 0;
    int inputLen = 0;
    int rThreshold = 0;
    int commEvent = 0;
    QString lastOpenError;
    // The node that was opened (links followed), to see whether it is still there.
    QString openedPath;
    // Set while Input or InBufferCount pull bytes from the system, which may raise readyRead.
    bool collecting = false;
    bool onCommQueued = false;
    // The device went away; the close is pending or done, and it has been reported.
    // PortOpen() is false from this moment.
    bool lost = false;
    // Counts opens, so that a close queued for a lost device never hits a later open.
    int openGeneration = 0;
};

MSComm::MSComm(QObject *parent)
    : QObject(parent)
    , d(new Private)
{
    d->port = new QSerialPort(this);
    // Unlimited: nothing received is dropped.
    d->port->setReadBufferSize(0);
    connect(d->port, &QSerialPort::readyRead, this, [this] {
        if (!d->collecting)
            queueOnComm();
    });
    connect(d->port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        deviceError(error);
    });
}

MSComm::~MSComm()
{
    if (d->port->isOpen())
        d->port->close();
    delete d;
}

int MSComm::CommPort() const
{
    return d->commPort;
}

void MSComm::setCommPort(int port)
{
    if (PortOpen())
        return;
    d->commPort = port;
}

QString MSComm::Settings() const
{
    return d->settings;
}

bool MSComm::setSettings(const QString &settings)
{
    const auto line = ParseSettingsText(settings);
    if (!line)
        return false;
    d->settings = settings;
    d->line = *line;
    return true;
}

void MSComm::setLine(const LineSettings &line)
{
    d->line = line;
    d->settings = SettingsTextOf(line);
}

bool MSComm::reopenInPlace()
{
    if (!PortOpen() || !ReconfigureOpenPort(*d->port, d->line))
        return false;
    // As an open does: nothing that came before counts.
    d->port->clear();
    return true;
}

int MSComm::InBufferSize() const { return d->inBufferSize; }
void MSComm::setInBufferSize(int bytes) { d->inBufferSize = bytes; }
int MSComm::OutBufferSize() const { return d->outBufferSize; }
void MSComm::setOutBufferSize(int bytes) { d->outBufferSize = bytes; }
int MSComm::InputMode() const { return d->inputMode; }
void MSComm::setInputMode(int mode) { d->inputMode = mode; }
int MSComm::InputLen() const { return d->inputLen; }
void MSComm::setInputLen(int length) { d->inputLen = length; }
int MSComm::RThreshold() const { return d->rThreshold; }
void MSComm::setRThreshold(int bytes) { d->rThreshold = bytes; }

bool MSComm::PortOpen() const
{
    return d->port->isOpen() && !d->lost;
}

void MSComm::setPortOpen(bool open)
{
    if (!open) {
        if (d->port->isOpen()) {
            drainOutput();
            d->port->close();
        }
        return;
    }
    if (PortOpen())
        return;
    // A lost device's port whose queued close has not run yet.
    if (d->port->isOpen())
        d->port->close();
    openPort();
}

void MSComm::drainOutput()
{
    if (!d->lost)
        DrainOutput(*d->port, DrainBeforeCloseMs);
}

QString MSComm::devicePath() const
{
    return DevicePathForPort(d->commPort);
}

QString MSComm::lastOpenError() const
{
    return d->lastOpenError;
}

void MSComm::openPort()
{
    const QString path = devicePath();
    const PortOpening opening = OpenSerialPort(*d->port, path, d->line);
    if (opening.failure) {
        failOpen(path, *opening.failure);
        return;
    }
    ++d->openGeneration;
    d->openedPath = opening.openedPath;
    d->lost = false;
    d->lastOpenError.clear();
}

void MSComm::failOpen(const QString &path, const OpenFailure &failure)
{
    d->lastOpenError = OpenFailureText(d->commPort, path, failure);
    emit openFailed(d->lastOpenError);
}

void MSComm::Output(const QByteArray &bytes)
{
    QSerialPort &port = *d->port;
    if (!PortOpen() || bytes.isEmpty())
        return;
    port.write(bytes);
    // QSerialPort writes only when the event loop runs, but callers sleep between frames:
    // hand the bytes to the system now, so each frame leaves when it is sent.
    const QDeadlineTimer deadline(OutputHandOverMs);
    d->collecting = true;
    while (PortOpen() && port.bytesToWrite() > 0 && !deadline.hasExpired()) {
        // A failure of a device that is still there has been cleared by then: keep writing.
        if (!port.waitForBytesWritten(int(deadline.remainingTime())) && port.error() == QSerialPort::TimeoutError)
            break;
    }
    d->collecting = false;
    // A device that went away is known before the caller's next frame.
    if (!checkDevice())
        return;
    // Bytes read while writing raised no event; let the receiver know.
    if (port.bytesAvailable() > 0)
        queueOnComm();
}

bool MSComm::checkDevice()
{
    if (!PortOpen())
        return false;
    if (const auto reason = DeviceLossReason(ProbeDevice(int(d->port->handle()), d->openedPath))) {
        reportLoss(*reason);
        return false;
    }
    return true;
}

void MSComm::collectWaitingBytes()
{
    QSerialPort &port = *d->port;
    if (!PortOpen())
        return;
    // readyRead is not raised again for bytes that arrived while the event thread slept or sat
    // inside OnComm; they are still in the system's buffer. Each wait reads one chunk.
    d->collecting = true;
    while (PortOpen() && port.waitForReadyRead(0)) {
    }
    d->collecting = false;
}

int MSComm::InBufferCount()
{
    collectWaitingBytes();
    return PortOpen() ? int(d->port->bytesAvailable()) : 0;
}

QByteArray MSComm::Input()
{
    collectWaitingBytes();
    if (!PortOpen())
        return {};
    if (d->inputLen > 0)
        return d->port->read(d->inputLen);
    return d->port->readAll();
}

int MSComm::CommEvent() const
{
    return d->commEvent;
}

void MSComm::queueOnComm()
{
    if (d->onCommQueued)
        return;
    d->onCommQueued = true;
    // Raised from the event loop, never from inside QSerialPort's read: a receive handler that
    // pumps events then still gets readyRead for bytes arriving meanwhile.
    QMetaObject::invokeMethod(this, [this] { raiseOnComm(); }, Qt::QueuedConnection);
}

void MSComm::raiseOnComm()
{
    d->onCommQueued = false;
    if (!PortOpen() || d->rThreshold <= 0)
        return;
    if (d->port->bytesAvailable() < d->rThreshold)
        return;
    d->commEvent = comEvReceive;
    emit OnComm();
}

void MSComm::deviceError(QSerialPort::SerialPortError error)
{
    if (error != QSerialPort::ReadError && error != QSerialPort::WriteError
        && error != QSerialPort::ResourceError)
        return;
    // The error code and its errno say little: a read that found nothing because another read
    // took the bytes first comes back as a ReadError too. The descriptor tells.
    if (!checkDevice())
        return;
    QSerialPort &port = *d->port;
    port.clearError();
    // Qt switches its read notifier off after a ResourceError; this switches it on again.
    port.setReadBufferSize(0);
}

void MSComm::reportLoss(const QString &what)
{
    d->lost = true;
    const QString reason = QStringLiteral("COM%1 (%2) stopped working: %3. The port is closed.")
                               .arg(d->commPort)
                               .arg(devicePath(), what);
    // Qt 6.4 keeps raising the error hundreds of thousands of times a second while the port
    // stays open. Close from the event loop: this may run inside QSerialPort's own notifier.
    QMetaObject::invokeMethod(
        this,
        [this, reason, generation = d->openGeneration] {
            if (generation == d->openGeneration && d->port->isOpen())
                d->port->close();
            emit portLost(reason);
        },
        Qt::QueuedConnection);
}
