#pragma once

// The command line's waits, in milliseconds. The first four are the window's own.

// After every port opening, before anything is sent.
constexpr int settleAfterOpenMs = 800;
// A handshake waits this long for "connect ok"...
constexpr int handshakeMs = 500;
// ...and, once a reply has begun, this long after its first byte, as the window's receive
// handler does before it sorts a reply.
constexpr int gatherReplyMs = 300;
// After each setting frame.
constexpr int pauseAfterFrameMs = 100;
// A report is complete once the line has been quiet this long...
constexpr int reportQuietMs = 1000;
// ...and collecting ends after this in any case.
constexpr int reportAtMostMs = 5000;
// After RESET, one CONNECT about this often until the converter answers.
constexpr int restartAttemptMs = 1000;
