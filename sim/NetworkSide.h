#pragma once

#include "ConverterState.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;

// The converter's Ethernet side: the role its settings give (a TCP listener on its address and
// local port, a TCP client of the server, or UDP), carrying bytes to and from the serial line.
// It only ever talks to addresses of this machine.
class NetworkSide : public QObject
{
    Q_OBJECT
public:
    explicit NetworkSide(QObject *parent = nullptr);
    ~NetworkSide() override;

    // `bindAddress`, when not null, is bound whatever the settings say.
    void setBindAddress(const QHostAddress &address) { bindOverride_ = address; }
    // Drops the old role and takes the one these settings give.
    void takeRole(const ConverterState &state);
    // A restarting or unplugged unit has no network side.
    void stop();
    // Bytes that came in on the serial line in data mode.
    void sendFromSerial(const QByteArray &bytes);

signals:
    // Bytes from the network, for the serial line.
    void received(const QByteArray &bytes);

private:
    void listenTcp();
    void connectToServer();
    void bindUdp();
    void readUdp();
    void adopt(QTcpSocket *socket);
    void tell(const QString &text);

    ConverterState state_;
    QHostAddress bindOverride_;
    QHostAddress own_;
    QHostAddress server_;
    QTcpServer *listener_ = nullptr;
    QList<QTcpSocket *> connections_;
    QTcpSocket *client_ = nullptr;
    QUdpSocket *udp_ = nullptr;
    QTimer retry_;
    QString lastTold_;
};
