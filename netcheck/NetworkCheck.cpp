/*
 * Runs one network check of a unit in three steps: the bench end is opened, then a probe sent from
 * the network must appear on the serial link, then a probe written to the serial link must arrive
 * on the network. Check holds the state of one run: a single clock from which every deadline is
 * measured, the result filled in step by step, and BenchEnd, which hides whether the bench
 * connects, listens or uses UDP. The first failure, stop or lost link ends the run with the
 * result's status and reason set and a progress message given. Only a run that passes every step
 * says "passed".
 */
#include "netcheck/NetworkCheck.h"

#include "converter/ConverterLink.h"
#include "converter/ExitStatus.h"
#include "converter/Narration.h"
#include "converter/Timings.h"
#include "netcheck/BenchSockets.h"
#include "netcheck/LocalAddresses.h"
#include "netcheck/NetworkProbe.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>


namespace {

NetworkCause CauseOf(SocketError error)
{
    // Stopped maps to Timeout through the default, so callers test for Stopped before using this.
    switch (error) {
    case SocketError::Refused: return NetworkCause::Refused;
    case SocketError::NoRoute: return NetworkCause::NoRoute;
    case SocketError::Closed: return NetworkCause::Closed;
    case SocketError::Local: return NetworkCause::BenchSocket;
    default: return NetworkCause::Timeout;
    }
}

// The bench's end of the unit's network side, whichever mode it is in.
class BenchEnd
{
public:
    BenchEnd(const NetworkPlan &plan, StopAsked stop) : plan_(plan), stop_(std::move(stop)) {}

    // TCP: the connection; UDP: the socket, at once.
    SocketResult open(const QElapsedTimer &clock, qint64 deadlineMs)
    {
        QString error;
        switch (plan_.mode) {
        // TcpServer: the bench connects to the unit. TcpClient: the unit connects to the shared
        // listener, and its connection is picked out by the unit's address. Udp: the socket is
        // only opened, with no wait.
        case NetworkMode::TcpServer: return ConnectTcp(plan_.unitAddress, plan_.unitPort, clock, deadlineMs, stop_, stream_);
        case NetworkMode::TcpClient:
            listener_ = SharedListener::Open(plan_.benchAddress, plan_.benchPort, error);
            if (!listener_)
                return {SocketError::Local, error};
            return listener_->takeConnectionFrom(plan_.unitAddress, clock, deadlineMs, stop_, stream_);
        case NetworkMode::Udp:
            udp_ = SharedUdpSocket::Open(plan_.benchAddress, plan_.benchPort, error);
            if (!udp_)
                return {SocketError::Local, error};
            return {};
        }
        // A mode outside the three opens nothing and reports success.
        return {};
    }

    SocketResult send(const QByteArray &bytes)
    {
        // udp_ is set only in Udp mode, so the TCP modes send and receive through the stream.
        if (udp_)
            return udp_->sendTo(plan_.unitAddress, plan_.unitPort, bytes);
        return stream_.send(bytes);
    }

    SocketResult receive(QByteArray &into, const std::function<bool(const QByteArray &)> &until,
                         const QElapsedTimer &clock, qint64 deadlineMs)
    {
        if (udp_)
            return udp_->receiveFrom(plan_.unitAddress, into, until, clock, deadlineMs, stop_);
        return stream_.readUntil(into, until, clock, deadlineMs, stop_);
    }

private:
    NetworkPlan plan_;
    StopAsked stop_;
    TcpStream stream_;
    std::shared_ptr<SharedListener> listener_;
    std::shared_ptr<SharedUdpSocket> udp_;
};

QByteArray NewProbe()
{
    // Each probe is new and random, so bytes left over from an earlier probe cannot match the
    // current one.
    return MakeNetworkProbe([] { return QRandomGenerator::global()->generate(); });
}

class Check
{
public:
    Check(ConverterLink &link, const NetworkPlan &plan, int connectionTimeoutMs, int dataTimeoutMs,
          const StopRequests &stop, Narration &progress)
        : link_(link)
        , plan_(plan)
        , connectionTimeoutMs_(connectionTimeoutMs)
        , dataTimeoutMs_(dataTimeoutMs)
        , stop_(stop)
        , progress_(progress)
        , bench_(plan, [stop] { return stop.count() > 0; })
    {
        result_.times.mode = plan.mode;
    }

    NetworkCheckResult run()
    {
        // A missing local address in the unit's subnet only warns; the check still runs.
        if (!HasAddressInSubnet(plan_, LocalAddresses()))
            progress_.message(NetworkSubnetWarning(plan_));
        clock_.start();
        // The steps short-circuit in order, and each failing step has already set result_ and said
        // why.
        if (!connect() || !networkToSerial() || !serialToNetwork())
            return result_;
        progress_.message(QStringLiteral("network: passed (%1).").arg(NetworkModeText(plan_.mode)));
        return result_;
    }

private:
    bool stopped() const { return stop_.count() > 0; }

    // Emptying the link's pending input on failure means stray bytes from the failed step are not
    // left waiting.
    bool fail(NetworkStep step, NetworkCause cause, int timeoutMs, qsizetype received = 0, const QString &detail = {})
    {
        result_.status = ExitNetworkCheck;
        result_.reason = NetworkFailureReason(plan_, step, NetworkCauseText(plan_, step, cause, timeoutMs, received, detail));
        progress_.message(QStringLiteral("network: ") + result_.reason);
        link_.discardInput();
        return false;
    }

    bool interrupted()
    {
        result_.status = ExitInterrupted;
        result_.reason = stop_.text();
        progress_.message(result_.reason);
        return false;
    }

    bool lost()
    {
        result_.status = ExitLinkLost;
        result_.reason = link_.errorText();
        progress_.message(result_.reason);
        return false;
    }

    bool connect()
    {
        if (plan_.mode == NetworkMode::Udp)
            return openUdp();
        progress_.checkingNetwork(NetworkStepText(plan_, NetworkStep::Connection));
        const qint64 start = clock_.elapsed();
        const SocketResult opened = bench_.open(clock_, start + connectionTimeoutMs_);
        if (opened.error == SocketError::Stopped)
            return interrupted();
        if (opened.error != SocketError::None)
            return fail(NetworkStep::Connection, CauseOf(opened.error), connectionTimeoutMs_, 0, opened.detail);
        result_.times.connectionMs = clock_.elapsed() - start;
        progress_.message(NetworkStepDoneLine(plan_, NetworkStep::Connection, *result_.times.connectionMs));
        return true;
    }

    bool openUdp()
    {
        // A deadline equal to now means opening the UDP socket never waits. A failure is charged
        // to the network-to-serial step, with timeout 0.
        const SocketResult opened = bench_.open(clock_, clock_.elapsed());
        if (opened.error != SocketError::None)
            return fail(NetworkStep::NetworkToSerial, NetworkCause::BenchSocket, 0, 0, opened.detail);
        progress_.message(QStringLiteral("network: UDP from %1:%2 to %3:%4")
                              .arg(Ipv4Text(plan_.benchAddress))
                              .arg(plan_.benchPort)
                              .arg(Ipv4Text(plan_.unitAddress))
                              .arg(plan_.unitPort));
        // The unit's network side may still be coming up: the data step waits for it as long as
        // a connection would.
        dataTimeoutMs_ += connectionTimeoutMs_;
        return true;
    }

    bool networkToSerial()
    {
        progress_.checkingNetwork(NetworkStepText(plan_, NetworkStep::NetworkToSerial));
        const QByteArray probe = NewProbe();
        // Input is discarded before the probe is sent, so only bytes arriving after that point can
        // match.
        link_.discardInput();
        dataStart_ = clock_.elapsed();
        // Both data steps measure from dataStart_, so serial-to-network gets only the time
        // networkToSerial left over.
        const qint64 deadline = dataStart_ + dataTimeoutMs_;
        QByteArray arrived;
        qint64 sendAt = clock_.elapsed();
        const qint64 start = clock_.elapsed();
        while (!arrived.contains(probe)) {
            if (stopped())
                return interrupted();
            if (clock_.elapsed() >= deadline)
                return fail(NetworkStep::NetworkToSerial, NetworkCause::NotReceived, int(deadline - dataStart_),
                            arrived.size());
            // A datagram sent before the unit's network side was up is lost: UDP sends again.
            if (clock_.elapsed() >= sendAt) {
                const SocketResult sent = bench_.send(probe);
                if (sent.error != SocketError::None)
                    return fail(NetworkStep::NetworkToSerial, CauseOf(sent.error), dataTimeoutMs_, 0, sent.detail);
                // TCP sends once: sendAt is set past the deadline. UDP sends again every
                // udpResendMs until the probe shows up.
                sendAt = plan_.mode == NetworkMode::Udp ? clock_.elapsed() + udpResendMs : deadline + 1;
            }
            const qint64 left = std::min(deadline, sendAt) - clock_.elapsed();
            // The wait ends at the next resend or the deadline, whichever comes first, and always
            // lies between 1 ms and interruptCheckMs.
            if (!link_.waitForBytes(arrived, int(std::clamp<qint64>(left, 1, interruptCheckMs))))
                return lost();
        }
        result_.times.toSerialMs = clock_.elapsed() - start;
        progress_.message(NetworkStepDoneLine(plan_, NetworkStep::NetworkToSerial, *result_.times.toSerialMs));
        return true;
    }

    bool serialToNetwork()
    {
        progress_.checkingNetwork(NetworkStepText(plan_, NetworkStep::SerialToNetwork));
        // What a resent datagram brought after the probe was found is not the unit's answer.
        link_.discardInput();
        const QByteArray probe = NewProbe();
        const qint64 deadline = dataStart_ + dataTimeoutMs_;
        const qint64 start = clock_.elapsed();
        if (!link_.write(probe))
            return lost();
        QByteArray arrived;
        // Waits until the probe appears anywhere in what arrived, or until the shared deadline.
        const SocketResult received = bench_.receive(
            arrived, [&probe](const QByteArray &bytes) { return bytes.contains(probe); }, clock_, deadline);
        if (received.error == SocketError::Stopped)
            return interrupted();
        // A closed connection is reported with dataTimeoutMs_. Every other error counts as not
        // received, together with the byte count.
        if (received.error == SocketError::Closed)
            return fail(NetworkStep::SerialToNetwork, NetworkCause::Closed, dataTimeoutMs_);
        if (received.error != SocketError::None)
            return fail(NetworkStep::SerialToNetwork, NetworkCause::NotReceived, int(deadline - dataStart_),
                        arrived.size());
        result_.times.toNetworkMs = clock_.elapsed() - start;
        progress_.message(NetworkStepDoneLine(plan_, NetworkStep::SerialToNetwork, *result_.times.toNetworkMs));
        // Input is discarded after a pass as well, so the probe's serial traffic does not remain
        // for later readers.
        link_.discardInput();
        return true;
    }

    ConverterLink &link_;
    NetworkPlan plan_;
    int connectionTimeoutMs_;
    int dataTimeoutMs_;
    const StopRequests &stop_;
    Narration &progress_;
    BenchEnd bench_;
    QElapsedTimer clock_;
    qint64 dataStart_ = 0;
    NetworkCheckResult result_;
};

} // namespace

NetworkCheckResult RunNetworkCheck(ConverterLink &link, const NetworkPlan &plan, int connectionTimeoutMs,
                                   int dataTimeoutMs, const StopRequests &stop, Narration &progress)
{
    // Each call builds a new Check, so clock_, dataStart_ and result_ start fresh.
    return Check(link, plan, connectionTimeoutMs, dataTimeoutMs, stop, progress).run();
}
