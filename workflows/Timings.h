#pragma once

// The fixed waits of the workflows, in milliseconds.

// After every port opening, before anything is sent.
constexpr int settleAfterOpenMs = 800;
// After each setting frame of Send.
constexpr int pauseAfterFrameMs = 100;
// In the receive handler, so that a reply arrives whole before it is sorted.
constexpr int gatherReplyMs = 300;
