/*
 * Runs the converter's Ethernet role as its settings give it: protocol 0 binds UDP, otherwise a
 * TCP client connects to the server or a TCP server listens on the unit's own address. takeRole
 * always calls stop first, so only one role exists at a time, and stop is also what a restart or
 * unplug calls. Bytes from any socket leave through the received signal, and serial bytes go out
 * through sendFromSerial. A refused or dropped client connection is retried by a single-shot timer
 * that calls connectToServer again.
 */
#include "NetworkSide.h"

#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <cstdio>

namespace {

// A client unit whose server does not take its connection tries again this often.
constexpr int reconnectMs = 300;

QHostAddress AddressOf(const std::array<quint8, 4> &bytes)
{
    // Packs the four bytes most significant first, so {192,168,1,3} becomes 192.168.1.3.
    return QHostAddress((quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | bytes[3]);
}

// The simulator never sends to another machine: tests and demos stay on this one.
bool IsOnThisMachine(const QHostAddress &address)
{
    return address.isLoopback() || QNetworkInterface::allAddresses().contains(address);
}

} // namespace

NetworkSide::NetworkSide(QObject *parent)
    : QObject(parent)
{
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &NetworkSide::connectToServer);
}

NetworkSide::~NetworkSide()
{
    stop();
}

void NetworkSide::tell(const QString &text)
{
    // Once, not at every try.
    if (text == lastTold_)
        return;
    lastTold_ = text;
    std::fprintf(stderr, "vx3915-sim: %s\n", qPrintable(text));
}

void NetworkSide::stop()
{
    retry_.stop();
    for (QTcpSocket *socket : std::as_const(connections_)) {
        // Signals are cut before abort so that the disconnected handler set up in adopt cannot
        // touch connections_ or start a retry while the role is torn down. deleteLater is used
        // because the socket may be inside one of its own handlers.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    connections_.clear();
    if (client_ != nullptr) {
        client_->disconnect(this);
        client_->abort();
        client_->deleteLater();
        client_ = nullptr;
    }
    delete listener_;
    listener_ = nullptr;
    delete udp_;
    udp_ = nullptr;
}

void NetworkSide::takeRole(const ConverterState &state)
{
    stop();
    state_ = state;
    // The override, when set, replaces the settings' IP both for listening and for the client's
    // local bind.
    own_ = bindOverride_.isNull() ? AddressOf(state.ip) : bindOverride_;
    server_ = AddressOf(state.serverIp);
    if (state.protocol == 0)
        bindUdp();
    else if (state.clientMode)
        connectToServer();
    else
        listenTcp();
}

void NetworkSide::listenTcp()
{
    listener_ = new QTcpServer(this);
    if (!listener_->listen(own_, state_.localPort)) {
        tell(QStringLiteral("no network side: cannot listen at %1:%2: %3")
                 .arg(own_.toString())
                 .arg(state_.localPort)
                 .arg(listener_->errorString()));
        return;
    }
    tell(QStringLiteral("network: TCP server at %1:%2").arg(own_.toString()).arg(state_.localPort));
    connect(listener_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = listener_->nextPendingConnection())
            adopt(socket);
    });
}

void NetworkSide::adopt(QTcpSocket *socket)
{
    connections_ << socket;
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { emit received(socket->readAll()); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        connections_.removeAll(socket);
        socket->deleteLater();
        // Only the client socket reconnects after a drop; connections accepted by the listener are
        // just forgotten.
        if (socket == client_) {
            client_ = nullptr;
            retry_.start(reconnectMs);
        }
    });
}

void NetworkSide::connectToServer()
{
    if (!IsOnThisMachine(server_)) {
        tell(QStringLiteral("no network side: server %1 is not an address of this machine").arg(server_.toString()));
        return;
    }
    // Any earlier client is dropped with its signals cut, so its handlers cannot clear the new
    // client_ or start a second retry.
    if (client_ != nullptr) {
        client_->disconnect(this);
        client_->abort();
        client_->deleteLater();
    }
    client_ = new QTcpSocket(this);
    // From the unit's own address, by which the server tells its units apart.
    if (!client_->bind(own_)) {
        tell(QStringLiteral("no network side: cannot bind %1: %2").arg(own_.toString(), client_->errorString()));
        client_->deleteLater();
        client_ = nullptr;
        return;
    }
    QTcpSocket *socket = client_;
    connect(socket, &QTcpSocket::connected, this, [this, socket] {
        tell(QStringLiteral("network: TCP client connected to %1:%2").arg(server_.toString()).arg(state_.serverPort));
        adopt(socket);
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
        // Errors on a socket that is no longer client_ are stale, and errors after adoption are
        // left to the disconnected handler in adopt. Only a failed connect attempt gets past this
        // check, and it schedules the next try after reconnectMs.
        if (socket != client_ || connections_.contains(socket))
            return;
        socket->disconnect(this);
        socket->deleteLater();
        client_ = nullptr;
        retry_.start(reconnectMs);
    });
    socket->connectToHost(server_, state_.serverPort);
}

void NetworkSide::bindUdp()
{
    udp_ = new QUdpSocket(this);
    if (!udp_->bind(own_, state_.localPort)) {
        tell(QStringLiteral("no network side: cannot bind UDP %1:%2: %3")
                 .arg(own_.toString())
                 .arg(state_.localPort)
                 .arg(udp_->errorString()));
        delete udp_;
        udp_ = nullptr;
        return;
    }
    tell(QStringLiteral("network: UDP at %1:%2").arg(own_.toString()).arg(state_.localPort));
    connect(udp_, &QUdpSocket::readyRead, this, &NetworkSide::readUdp);
}

void NetworkSide::readUdp()
{
    while (udp_ != nullptr && udp_->hasPendingDatagrams()) {
        // The buffer is sized from the pending datagram, with a negative size clamped to 0. Only
        // the bytes actually read are passed on, so empty or failed reads emit nothing.
        QByteArray datagram(qsizetype(qMax<qint64>(0, udp_->pendingDatagramSize())), '\0');
        const qint64 n = udp_->readDatagram(datagram.data(), datagram.size());
        if (n > 0)
            emit received(datagram.left(n));
    }
}

void NetworkSide::sendFromSerial(const QByteArray &bytes)
{
    if (udp_ != nullptr) {
        // Datagrams go only to the server address and port, and are dropped silently when that
        // address is not on this machine.
        if (IsOnThisMachine(server_))
            udp_->writeDatagram(bytes, server_, state_.serverPort);
        return;
    }
    // Every adopted TCP connection gets the same bytes; with no connection, or no role at all,
    // nothing is sent.
    for (QTcpSocket *socket : std::as_const(connections_))
        socket->write(bytes);
}
