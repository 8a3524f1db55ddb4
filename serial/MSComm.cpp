#include "serial/MSComm.h"

#include "serial/HostPort.h"
#include "serial/LineSettings.h"
#include "serial/OpenFailure.h"
#include "serial/PortMap.h"

struct MSComm::Private {
    HostPort port;
    int commPort = 1;
    QString settings = QStringLiteral("9600,N,8,1");
    LineSettings line;
    int inputLen = 0;
    int rThreshold = 0;
    int commEvent = 0;
    QString lastOpenError;
    bool onCommQueued = false;
    // Counts opens, so that a close queued for a lost device never hits a later open.
    int openGeneration = 0;
};

MSComm::MSComm(QObject *parent)
    : QObject(parent)
    , d(new Private)
{
    connect(&d->port, &HostPort::inputArrived, this, [this] { queueOnComm(); });
    connect(&d->port, &HostPort::deviceLost, this, [this] { reportLoss(); });
}

MSComm::~MSComm()
{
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
    return d->port.reconfigure(d->line);
}

int MSComm::InputLen() const { return d->inputLen; }
void MSComm::setInputLen(int length) { d->inputLen = length; }
int MSComm::RThreshold() const { return d->rThreshold; }
void MSComm::setRThreshold(int bytes) { d->rThreshold = bytes; }

bool MSComm::PortOpen() const
{
    return d->port.isUsable();
}

void MSComm::setPortOpen(bool open)
{
    if (!open) {
        d->port.close();
        return;
    }
    if (PortOpen())
        return;
    // A lost device's port whose queued close has not run yet.
    d->port.close();
    openPort();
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
    if (const auto failure = d->port.open(path, d->line, PortWithDeviceText(d->commPort, path))) {
        failOpen(path, *failure);
        return;
    }
    ++d->openGeneration;
    d->lastOpenError.clear();
}

void MSComm::failOpen(const QString &path, const OpenFailure &failure)
{
    d->lastOpenError = OpenFailureText(d->commPort, path, failure);
    emit openFailed(d->lastOpenError);
}

void MSComm::Output(const QByteArray &bytes)
{
    if (!PortOpen() || bytes.isEmpty())
        return;
    // Callers sleep between frames: each frame leaves when it is sent.
    d->port.write(bytes);
    // A device that went away is known before the caller's next frame.
    if (!checkDevice())
        return;
    // Bytes read while writing raised no event; let the receiver know.
    if (d->port.bytesAvailable() > 0)
        queueOnComm();
}

bool MSComm::checkDevice()
{
    return d->port.checkDevice();
}

void MSComm::collectWaitingBytes()
{
    // readyRead is not raised again for bytes that arrived while the event thread slept or sat
    // inside OnComm; they are still in the system's buffer.
    d->port.pullWaitingInput();
}

int MSComm::InBufferCount()
{
    collectWaitingBytes();
    return PortOpen() ? int(d->port.bytesAvailable()) : 0;
}

QByteArray MSComm::Input()
{
    collectWaitingBytes();
    if (!PortOpen())
        return {};
    if (d->inputLen > 0)
        return d->port.read(d->inputLen);
    return d->port.readAll();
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
    if (d->port.bytesAvailable() < d->rThreshold)
        return;
    d->commEvent = comEvReceive;
    emit OnComm();
}

void MSComm::reportLoss()
{
    const QString reason = d->port.lossText(LossTextEnding::PortIsClosed);
    // Qt 6.4 keeps raising the error hundreds of thousands of times a second while the port
    // stays open. Close from the event loop: this may run inside QSerialPort's own notifier.
    QMetaObject::invokeMethod(
        this,
        [this, reason, generation = d->openGeneration] {
            if (generation == d->openGeneration)
                d->port.close();
            emit portLost(reason);
        },
        Qt::QueuedConnection);
}
