#pragma once

// The waits that the converter's serial side expects, in milliseconds: the window and the
// command line both keep them.

// After every port opening, before anything is sent.
constexpr int settleAfterOpenMs = 800;
// A handshake waits this long for "connect ok".
constexpr int handshakeTimeoutMs = 500;
// Once a reply has begun, so that it arrives whole before it is sorted.
constexpr int gatherReplyMs = 300;
// After each setting frame.
constexpr int pauseAfterFrameMs = 100;
