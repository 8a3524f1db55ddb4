/*
 * Drives the host end of a simulated line through QSerialPort, the way the utility opens it. open
 * sets speed and parity with 8 data bits, one stop bit and no flow control. send writes and waits.
 * collect and readUntil gather replies until a deadline by looping on waitForReadyRead with the
 * time left, so a quiet line costs the full wait. CommandFrame builds a frame by hand around a
 * command word.
 */
#include "SimHost.h"

#include <QDeadlineTimer>

bool SimHost::open(const QString &path, int speed, QSerialPort::Parity parity)
{
    // Closing first lets one SimHost reopen the port with new settings.
    port_.close();
    port_.setPortName(path);
    port_.setBaudRate(speed);
    port_.setParity(parity);
    port_.setDataBits(QSerialPort::Data8);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!port_.open(QIODevice::ReadWrite))
        return false;
    // Drops bytes that were buffered before this open, so only replies to what is sent next are
    // read.
    port_.clear();
    return true;
}

void SimHost::send(const QByteArray &bytes)
{
    port_.write(bytes);
    port_.waitForBytesWritten(1000);
}

QByteArray SimHost::collect(int ms)
{
    QByteArray got;
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        // The wait is kept at 1 ms or more: 0 would return at once, and -1 would wait forever.
        if (port_.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            got += port_.readAll();
    }
    return got + port_.readAll();
}

QByteArray SimHost::readUntil(const QByteArray &needle, int timeoutMs)
{
    QByteArray got = port_.readAll();
    QDeadlineTimer deadline(timeoutMs);
    while (!got.contains(needle) && !deadline.hasExpired()) {
        if (port_.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            got += port_.readAll();
    }
    return got;
}

QByteArray CommandFrame(const QByteArray &word, const char *payloadHex)
{
    return QByteArray::fromHex("0d0a25252525252525250a0d0a") + word + QByteArray::fromHex("0d0a20")
        + QByteArray::fromHex(payloadHex);
}
