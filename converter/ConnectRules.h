#pragma once

#include "serial/HostSettings.h"

#include <QList>
#include <QtGlobal>

// How the window and vx3915-ctl find and greet a converter: the decisions both follow, apart
// from the waits that carry them out.

// Every speed and parity in the order detection tries them: every parity of one speed before
// the next speed, in list order.
QList<HostSettings> DetectionOrder();

// Where a CONNECT is written.
enum class HandshakeKind {
    AtStart,          // the first try at the chosen speed and parity
    DetectionAttempt, // one of the detection's tries
    AfterRestart,     // the reconnect after RESET, at the converter's new settings
};

// Whether a "connect ok" counts only once a second CONNECT at the same settings is answered
// too. A late answer to a CONNECT written at other settings can arrive only within a
// detection, whose tries follow each other at other settings.
bool AnswerNeedsConfirming(HandshakeKind kind);

// After RESET a CONNECT goes out every `attemptMs` until the converter answers or `timeoutMs`
// has passed since RESET. How long the attempt that starts `elapsedMs` after RESET may wait
// for its answer; 0 once the wait is over.
qint64 RestartAttemptWindowMs(qint64 elapsedMs, qint64 timeoutMs, qint64 attemptMs);
