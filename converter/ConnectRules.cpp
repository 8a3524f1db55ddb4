/*
 * Pure decisions for finding and greeting a converter, with no waiting of their own.
 */
#include "converter/ConnectRules.h"

#include "protocol/CodeTables.h"

QList<HostSettings> DetectionOrder()
{
    QList<HostSettings> order;
    for (const auto &speed : protocol::speedTable) {
        for (const auto &parity : protocol::parityTable)
            order.append(HostSettings{speed.code, parity.code});
    }
    return order;
}

bool AnswerNeedsConfirming(HandshakeKind kind)
{
    return kind == HandshakeKind::DetectionAttempt;
}

qint64 RestartAttemptWindowMs(qint64 elapsedMs, qint64 timeoutMs, qint64 attemptMs)
{
    // E.g. timeoutMs 30000 and elapsedMs 29600 leave 400, capped at attemptMs; an elapsedMs past
    // the time-out gives 0.
    return qBound(qint64(0), timeoutMs - elapsedMs, attemptMs);
}
