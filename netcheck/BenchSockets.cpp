/*
 * Implements the bench side of the network check on nonblocking POSIX sockets: a TCP connection to
 * the unit, a listening socket, and a UDP socket. The listener and the UDP socket are shared
 * across the process through a registry keyed by address and port, and each lasts while any holder
 * keeps its shared_ptr. Every wait is cut into polls of at most interruptCheckMs, so the stop
 * callback and the deadline, both read from the caller's QElapsedTimer, are checked between polls.
 * The shared sockets drain all pending input under their mutex and file it by the sender's IPv4
 * address, so several lines can wait on one socket and each takes only its own unit's data.
 */
#include "netcheck/BenchSockets.h"

#include "converter/Timings.h"

#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A unit that talks to the bench's port without being asked cannot fill memory.
constexpr std::size_t datagramsKeptPerUnit = 64;
// When a stream read grows past 64 KiB, the oldest bytes are dropped and only the newest 65536 are
// kept, so a probe that arrives at the end can still be found.
constexpr qsizetype streamKeptBytes = qsizetype{64} * 1024;

sockaddr_in AddressOf(Ipv4 address, quint16 port)
{
    sockaddr_in in{};
    in.sin_family = AF_INET;
    // Ipv4 and port values are kept in host order and converted to network order here. Peers are
    // converted back with ntohl.
    in.sin_addr.s_addr = htonl(address);
    in.sin_port = htons(port);
    return in;
}

QString SystemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Waits for `events` on fd for at most one slice before the deadline: the remaining time
// is checked by the caller.
int PollSlice(int fd, short events, const QElapsedTimer &clock, qint64 deadlineMs)
{
    // Once the deadline has passed, left is 0 and the poll returns at once. With 30 ms left, the
    // poll waits at most 30 ms even when a slice is longer.
    const qint64 left = std::max<qint64>(0, deadlineMs - clock.elapsed());
    pollfd one{fd, events, 0};
    return ::poll(&one, 1, int(std::min<qint64>(left, interruptCheckMs)));
}

SocketError ErrorOfConnect(int error)
{
    // Any other errno, ETIMEDOUT among them, counts as a timeout.
    switch (error) {
    case ECONNREFUSED: return SocketError::Refused;
    case ENETUNREACH:
    case EHOSTUNREACH: return SocketError::NoRoute;
    default: return SocketError::Timeout;
    }
}

int OpenBound(int type, Ipv4 address, quint16 port, QString &error)
{
    const int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = SystemText(errno);
        return -1;
    }
    // A listener may take its port back from connections of an earlier check. Never for UDP,
    // where two sockets on one port would split the datagrams between them.
    if (type == SOCK_STREAM) {
        // SO_REUSEADDR is set before bind because it only affects the bind that follows.
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    }
    const sockaddr_in in = AddressOf(address, port);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&in), sizeof in) != 0
        || (type == SOCK_STREAM && ::listen(fd, 16) != 0)) {
        error = SystemText(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

// One registry per kind of shared socket: the same address and port share one while anyone
// holds it.
template <typename Shared> struct Registry {
    // Holds weak_ptr entries, so the socket closes when its last holder lets go, and the next get
    // for that address and port opens a new one. An expired entry stays in the map and is reused.
    std::mutex mutex;
    std::map<std::pair<Ipv4, quint16>, std::weak_ptr<Shared>> open;

    template <typename Make> std::shared_ptr<Shared> get(Ipv4 address, quint16 port, Make make)
    {
        const std::lock_guard lock(mutex);
        std::weak_ptr<Shared> &slot = open[{address, port}];
        std::shared_ptr<Shared> shared = slot.lock();
        // If make returns null because opening failed, the slot keeps an empty pointer and the
        // next call tries again.
        if (!shared) {
            shared = make();
            slot = shared;
        }
        return shared;
    }
};

} // namespace

TcpStream::~TcpStream()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// The moved-from stream is left at -1, so only one object ever closes a given descriptor.
TcpStream::TcpStream(TcpStream &&other) noexcept
    : fd_(std::exchange(other.fd_, -1))
{
}

TcpStream &TcpStream::operator=(TcpStream &&other) noexcept
{
    // Guards against self-move: closing the descriptor first and then taking it from itself would
    // leave a closed descriptor behind.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

SocketResult TcpStream::send(const QByteArray &bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE.
        // There is no deadline here: the loop ends only when every byte has gone or an error other
        // than EAGAIN or EINTR occurs.
        const ssize_t n = ::send(fd_, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd one{fd_, POLLOUT, 0};
            ::poll(&one, 1, interruptCheckMs);
            continue;
        }
        if (n < 0)
            return {SocketError::Closed, SystemText(errno)};
        at += n;
    }
    return {};
}

SocketResult TcpStream::readUntil(QByteArray &into, const std::function<bool(const QByteArray &)> &until,
                                  const QElapsedTimer &clock, qint64 deadlineMs, const StopAsked &stop)
{
    // The condition is tested before each wait, so bytes already in into can satisfy it without
    // any read.
    while (!until(into)) {
        if (stop())
            return {SocketError::Stopped, {}};
        if (clock.elapsed() >= deadlineMs)
            return {SocketError::Timeout, {}};
        // A poll that times out or fails goes back to the stop and deadline checks.
        if (PollSlice(fd_, POLLIN, clock, deadlineMs) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        // A return of 0 means the peer closed the connection in order.
        if (n == 0)
            return {SocketError::Closed, {}};
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return {SocketError::Closed, SystemText(errno)};
        if (n > 0)
            into.append(buffer, n);
        if (into.size() > streamKeptBytes)
            into.remove(0, into.size() - streamKeptBytes);
    }
    return {};
}

// Each pass uses a new socket owned by attempt, so a failed attempt is closed when the iteration
// ends, whether by continue or by falling through to the retry pause.
SocketResult ConnectTcp(Ipv4 address, quint16 port, const QElapsedTimer &clock, qint64 deadlineMs,
                        const StopAsked &stop, TcpStream &stream)
{
    SocketError last = SocketError::Timeout;
    const sockaddr_in in = AddressOf(address, port);
    for (;;) {
        if (stop())
            return {SocketError::Stopped, {}};
        if (clock.elapsed() >= deadlineMs)
            return {last, {}};
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return {SocketError::Local, SystemText(errno)};
        TcpStream attempt(fd);
        int error = 0;
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&in), sizeof in) != 0) {
            error = errno;
            // A nonblocking connect reports EINPROGRESS. Writability then signals completion, and
            // SO_ERROR holds its result, with 0 meaning connected.
            if (error == EINPROGRESS) {
                // Waits for this attempt until the deadline: a unit that does not answer at all
                // is a timeout, not a refusal.
                int ready = 0;
                while (ready == 0 && !stop() && clock.elapsed() < deadlineMs)
                    ready = PollSlice(fd, POLLOUT, clock, deadlineMs);
                // A stop, the deadline or a poll error leaves ready at 0 or below. The loop head
                // then returns Stopped or the last error; a poll error before the deadline starts
                // a new attempt.
                if (ready <= 0)
                    continue;
                socklen_t size = sizeof error;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
            }
        }
        if (error == 0) {
            stream = std::move(attempt);
            return {};
        }
        // The last error is kept, so reaching the deadline while the unit keeps refusing reports
        // Refused rather than Timeout.
        last = ErrorOfConnect(error);
        // A unit whose network side is still coming up refuses or cannot be reached for a while.
        const qint64 retryAt = std::min<qint64>(clock.elapsed() + networkRetryMs, deadlineMs);
        while (!stop() && clock.elapsed() < retryAt)
            QThread::msleep(ulong(std::min<qint64>(interruptCheckMs, std::max<qint64>(1, retryAt - clock.elapsed()))));
    }
}

std::shared_ptr<SharedListener> SharedListener::Open(Ipv4 address, quint16 port, QString &error)
{
    // A function-local static gives one registry per process, and C++ initialises it once even
    // when threads race.
    static Registry<SharedListener> registry;
    return registry.get(address, port, [&]() -> std::shared_ptr<SharedListener> {
        // error is written only when a new socket has to be made and fails. An existing shared
        // listener is returned without touching it.
        const int fd = OpenBound(SOCK_STREAM, address, port, error);
        return fd < 0 ? nullptr : std::shared_ptr<SharedListener>(new SharedListener(fd));
    });
}

SharedListener::~SharedListener()
{
    ::close(fd_);
}

// Called with mutex_ held. It accepts until accept4 fails, which on this nonblocking socket
// includes having no more connections. A newer connection from the same address replaces the older
// one, whose TcpStream closes it.
void SharedListener::acceptWaiting()
{
    for (;;) {
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        const int fd = ::accept4(fd_, reinterpret_cast<sockaddr *>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        waiting_[ntohl(peer.sin_addr.s_addr)] = TcpStream(fd);
    }
}

SocketResult SharedListener::takeConnectionFrom(Ipv4 unit, const QElapsedTimer &clock, qint64 deadlineMs,
                                                const StopAsked &stop, TcpStream &stream)
{
    for (;;) {
        {
            // The lock covers only accepting and the lookup, and is released before polling, so
            // other lines can take their own connections during this wait.
            const std::lock_guard lock(mutex_);
            acceptWaiting();
            const auto found = waiting_.find(unit);
            if (found != waiting_.end()) {
                stream = std::move(found->second);
                waiting_.erase(found);
                return {};
            }
        }
        if (stop())
            return {SocketError::Stopped, {}};
        if (clock.elapsed() >= deadlineMs)
            return {SocketError::Timeout, {}};
        // The poll's result is not needed: the next pass accepts whatever arrived and checks
        // again.
        PollSlice(fd_, POLLIN, clock, deadlineMs);
    }
}

std::shared_ptr<SharedUdpSocket> SharedUdpSocket::Open(Ipv4 address, quint16 port, QString &error)
{
    static Registry<SharedUdpSocket> registry;
    return registry.get(address, port, [&]() -> std::shared_ptr<SharedUdpSocket> {
        const int fd = OpenBound(SOCK_DGRAM, address, port, error);
        return fd < 0 ? nullptr : std::shared_ptr<SharedUdpSocket>(new SharedUdpSocket(fd));
    });
}

SharedUdpSocket::~SharedUdpSocket()
{
    ::close(fd_);
}

// sendTo has no deadline of its own and does not wait.
SocketResult SharedUdpSocket::sendTo(Ipv4 address, quint16 port, const QByteArray &bytes)
{
    const sockaddr_in in = AddressOf(address, port);
    if (::sendto(fd_, bytes.constData(), size_t(bytes.size()), 0, reinterpret_cast<const sockaddr *>(&in), sizeof in) < 0) {
        const int error = errno;
        if (error == ENETUNREACH || error == EHOSTUNREACH)
            return {SocketError::NoRoute, SystemText(error)};
        // A refusal of an earlier datagram (ICMP) shows here; this one went out all the same.
        if (error != ECONNREFUSED)
            return {SocketError::Local, SystemText(error)};
    }
    return {};
}

void SharedUdpSocket::receiveWaiting()
{
    for (;;) {
        // A 64 KiB buffer holds any IPv4 UDP datagram whole.
        char buffer[65536];
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&peer), &size);
        // ECONNREFUSED here is a pending ICMP report about an earlier send. It is skipped so
        // reading goes on.
        if (n < 0 && errno == ECONNREFUSED)
            continue;
        if (n < 0)
            return;
        std::deque<QByteArray> &queue = waiting_[ntohl(peer.sin_addr.s_addr)];
        queue.emplace_back(buffer, qsizetype(n));
        // Only the newest 64 datagrams of each sender are kept; older ones are dropped from the
        // front.
        while (queue.size() > datagramsKeptPerUnit)
            queue.pop_front();
    }
}

SocketResult SharedUdpSocket::receiveFrom(Ipv4 unit, QByteArray &into,
                                          const std::function<bool(const QByteArray &)> &until,
                                          const QElapsedTimer &clock, qint64 deadlineMs, const StopAsked &stop)
{
    for (;;) {
        {
            const std::lock_guard lock(mutex_);
            receiveWaiting();
            // operator[] creates an empty queue for a unit not heard from yet. Datagrams are
            // appended whole and in arrival order.
            std::deque<QByteArray> &queue = waiting_[unit];
            while (!queue.empty()) {
                into += queue.front();
                queue.pop_front();
            }
        }
        // The condition is tested before the stop and deadline checks, so data that has already
        // arrived counts even when the deadline passes at the same moment.
        if (until(into))
            return {};
        if (stop())
            return {SocketError::Stopped, {}};
        if (clock.elapsed() >= deadlineMs)
            return {SocketError::Timeout, {}};
        PollSlice(fd_, POLLIN, clock, deadlineMs);
    }
}
