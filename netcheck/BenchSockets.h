#pragma once

#include "netcheck/NetworkPlan.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

// The bench's end of the network check, on plain sockets. Every wait ends at its deadline or
// at a stop request, looked for every interruptCheckMs.

using StopAsked = std::function<bool()>;

enum class SocketError { None, Refused, NoRoute, Timeout, Closed, Local, Stopped };

struct SocketResult {
    SocketError error = SocketError::None;
    QString detail; // the system's words, for Local
};

// A TCP connection; closed with the object.
class TcpStream
{
public:
    TcpStream() = default;
    explicit TcpStream(int fd) : fd_(fd) {}
    ~TcpStream();
    TcpStream(TcpStream &&other) noexcept;
    TcpStream &operator=(TcpStream &&other) noexcept;
    TcpStream(const TcpStream &) = delete;
    TcpStream &operator=(const TcpStream &) = delete;

    bool isOpen() const { return fd_ >= 0; }
    SocketResult send(const QByteArray &bytes);
    // Appends what arrives until `until` holds or the deadline passes.
    SocketResult readUntil(QByteArray &into, const std::function<bool(const QByteArray &)> &until,
                           const QElapsedTimer &clock, qint64 deadlineMs, const StopAsked &stop);

private:
    int fd_ = -1;
};

// Connects to the unit, trying again while it refuses or cannot be reached, until the
// deadline: the error is the last one seen.
SocketResult ConnectTcp(Ipv4 address, quint16 port, const QElapsedTimer &clock, qint64 deadlineMs,
                        const StopAsked &stop, TcpStream &stream);

// One listener per address and port for the whole process: units on several lines of a
// provision run connect to the same server_ip:server_port, and each line takes its own unit's
// connection by the unit's address.
class SharedListener
{
public:
    static std::shared_ptr<SharedListener> Open(Ipv4 address, quint16 port, QString &error);
    ~SharedListener();
    SharedListener(const SharedListener &) = delete;
    SharedListener &operator=(const SharedListener &) = delete;

    SocketResult takeConnectionFrom(Ipv4 unit, const QElapsedTimer &clock, qint64 deadlineMs, const StopAsked &stop,
                                    TcpStream &stream);

private:
    explicit SharedListener(int fd) : fd_(fd) {}
    void acceptWaiting();

    int fd_;
    std::mutex mutex_;
    std::map<Ipv4, TcpStream> waiting_; // the latest connection of each unit
};

// One UDP socket per address and port for the whole process, its datagrams sorted by sender.
class SharedUdpSocket
{
public:
    static std::shared_ptr<SharedUdpSocket> Open(Ipv4 address, quint16 port, QString &error);
    ~SharedUdpSocket();
    SharedUdpSocket(const SharedUdpSocket &) = delete;
    SharedUdpSocket &operator=(const SharedUdpSocket &) = delete;

    SocketResult sendTo(Ipv4 address, quint16 port, const QByteArray &bytes);
    // Appends the data of the unit's datagrams until `until` holds or the deadline passes.
    SocketResult receiveFrom(Ipv4 unit, QByteArray &into, const std::function<bool(const QByteArray &)> &until,
                             const QElapsedTimer &clock, qint64 deadlineMs, const StopAsked &stop);

private:
    explicit SharedUdpSocket(int fd) : fd_(fd) {}
    void receiveWaiting();

    int fd_;
    std::mutex mutex_;
    std::map<Ipv4, std::deque<QByteArray>> waiting_;
};
