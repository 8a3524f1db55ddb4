#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// How many bytes a line at bitsPerSecond, with bitsPerByte to each byte (start, data,
// parity, stop), has carried elapsedMs after it began to send. Pure.
qint64 BytesCarried(qint64 elapsedMs, unsigned bitsPerSecond, int bitsPerByte);

// The converter's transmit line towards the host. Bytes leave at the line's rate and reach
// the host in pieces every paceMs, the way a USB adapter passes them on (16 ms); paceMs 1
// gives single bytes about every millisecond, as a built-in port delivers them; paceMs 0
// writes everything at once.
class PacedLine : public QObject
{
public:
    explicit PacedLine(QObject *parent = nullptr);

    void setDescriptor(int fd) { fd_ = fd; }
    void setPaceMs(int paceMs) { paceMs_ = paceMs; }

    // Queues bytes behind those still on the line, sent at the given line rate.
    void send(const QByteArray &bytes, unsigned bitsPerSecond, int bitsPerByte);
    // Forgets what has not left yet.
    void clear();

private:
    void sendDue();
    void write(const QByteArray &bytes);

    int fd_ = -1;
    int paceMs_ = 16;
    unsigned bitsPerSecond_ = 9600;
    int bitsPerByte_ = 10;
    QByteArray pending_;
    // Since the line began its current run of bytes, and how many of them have left.
    QElapsedTimer running_;
    qint64 sentInRun_ = 0;
    QTimer pace_;
};
