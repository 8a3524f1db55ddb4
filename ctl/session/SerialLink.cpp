#include "ctl/session/SerialLink.h"

#include "serial/DeviceLoss.h"
#include "serial/OpenFailure.h"
#include "serial/OpenSerialPort.h"
#include "serial/PortUsers.h"
#include "serial/ReconfigureOpenPort.h"

#include <QDeadlineTimer>
#include <QThread>

namespace {

// A frame leaves at once; the bound only matters for a device that stopped reading.
constexpr int WriteHandOverMs = 2000;
// Discarding stale input takes what has arrived, not what keeps coming.
constexpr int DiscardAtMostMs = 100;

QString FailureText(const PortName &port, const OpenFailure &failure)
{
    if (port.number > 0 && failure.cause != OpenFailure::Cause::NoSuchPort)
        return OpenFailureText(port.number, port.devicePath, failure);
    return OpenFailureText(port.label, failure);
}

} // namespace

SerialLink::SerialLink(PortName port)
    : port_(std::move(port))
{
}

SerialLink::~SerialLink()
{
    close();
}

bool SerialLink::open(const LineSettings &settings)
{
    // Closing lets go of the lock file, and another program could take the port in the gap:
    // an open port takes the new settings where it stands.
    if (serial_.isOpen()) {
        DrainOutput(serial_, WriteHandOverMs);
        if (ReconfigureOpenPort(serial_, settings)) {
            settings_ = settings;
            serial_.clear();
            serial_.clearError();
            return true;
        }
    }
    close();
    settings_ = settings;
    lost_ = false;
    error_.clear();
    if (port_.devicePath.isEmpty()) {
        error_ = FailureText(port_, {OpenFailure::Cause::NoSuchPort, {}});
        return false;
    }
    const PortOpening opening = OpenSerialPort(serial_, port_.devicePath, settings);
    if (opening.failure) {
        error_ = FailureText(port_, *opening.failure);
        return false;
    }
    openedPath_ = opening.openedPath;
    return true;
}

void SerialLink::close()
{
    if (!serial_.isOpen())
        return;
    DrainOutput(serial_, WriteHandOverMs);
    serial_.close();
}

bool SerialLink::isOpen() const
{
    return serial_.isOpen();
}

bool SerialLink::write(const QByteArray &bytes)
{
    if (!serial_.isOpen())
        return false;
    serial_.write(bytes);
    const QDeadlineTimer deadline(WriteHandOverMs);
    while (serial_.bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!serial_.waitForBytesWritten(int(deadline.remainingTime())) && deviceGone())
            return loseDevice();
    }
    return true;
}

bool SerialLink::waitForBytes(QByteArray &into, int timeoutMs)
{
    if (!serial_.isOpen())
        return false;
    if (serial_.bytesAvailable() == 0 && !serial_.waitForReadyRead(qMax(0, timeoutMs))) {
        if (deviceGone())
            return loseDevice();
        // A failed wait on a device that is still there: carry on, without spinning.
        if (serial_.error() != QSerialPort::NoError && serial_.error() != QSerialPort::TimeoutError)
            QThread::msleep(10);
        serial_.clearError();
    }
    into += serial_.readAll();
    return true;
}

void SerialLink::discardInput()
{
    if (!serial_.isOpen())
        return;
    // Bytes still in the system's buffer are Qt's only after a read. Bounded: a device that
    // never stops talking must not hold the command here.
    const QDeadlineTimer deadline(DiscardAtMostMs);
    while (!deadline.hasExpired() && serial_.waitForReadyRead(0)) {
    }
    serial_.readAll();
    serial_.clearError();
}

bool SerialLink::deviceGone()
{
    const QSerialPort::SerialPortError error = serial_.error();
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError)
        return false;
    // Qt's error code alone says nothing: a 0-byte read is a ReadError with a leftover errno.
    lossReason_ = DeviceLossReason(ProbeDevice(int(serial_.handle()), openedPath_));
    return lossReason_.has_value();
}

bool SerialLink::loseDevice()
{
    lost_ = true;
    error_ = port_.label + QStringLiteral(" stopped working: ")
        + lossReason_.value_or(QStringLiteral("the device disappeared")) + QLatin1Char('.');
    serial_.close();
    return false;
}

QString SerialLink::sharedPortText() const
{
    return SharedPortText(ShownName(port_), OtherProcessesUsing(port_.devicePath));
}
