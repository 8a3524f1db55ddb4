#include "serial/OpenSerialPort.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSerialPort>
#include <QThread>

#include <sys/ioctl.h>

PortOpening OpenSerialPort(QSerialPort &port, const QString &devicePath, const LineSettings &line)
{
    if (auto failure = FailureBeforeOpen(devicePath))
        return {{}, failure};
    // Qt's lock file is named after the path text: open the device itself, not a link to it.
    const QString resolved = QFileInfo(devicePath).canonicalFilePath();
    port.setPortName(resolved);
    // Before open(): a pseudo-terminal refuses a parity change once open.
    port.setBaudRate(line.baudRate);
    port.setParity(line.parity);
    port.setDataBits(QSerialPort::Data8);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    if (!port.open(QIODevice::ReadWrite))
        return {{}, DiagnoseOpenFailure(resolved, port.error(), port.errorString())};
    // Qt keeps whatever the device sent before the port was opened.
    port.clear();
    return {resolved, std::nullopt};
}

void DrainOutput(const QSerialPort &port, int boundMs)
{
    const QDeadlineTimer deadline(boundMs);
    int queued = 0;
    while (!deadline.hasExpired() && ::ioctl(int(port.handle()), TIOCOUTQ, &queued) == 0 && queued > 0)
        QThread::msleep(2);
}
