#pragma once

#include <QByteArray>
#include <QSerialPort>
#include <QString>

// The host end of the line, through QSerialPort as the utility opens it.
class SimHost
{
public:
    bool open(const QString &path, int speed, QSerialPort::Parity parity);
    void close() { port_.close(); }
    QString errorString() const { return port_.errorString(); }

    void send(const QByteArray &bytes);
    // Everything that arrives within ms.
    QByteArray collect(int ms);
    // Reads until `needle` has arrived or timeoutMs passed; returns what came.
    QByteArray readUntil(const QByteArray &needle, int timeoutMs = 5000);

private:
    QSerialPort port_;
};

// A command frame written by hand from its layout: lead-in, word, separator, payload (hex).
QByteArray CommandFrame(const QByteArray &word, const char *payloadHex = "");
