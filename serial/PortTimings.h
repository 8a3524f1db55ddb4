#pragma once

// The host port's own waits, in milliseconds: the window's serial control and the command
// line's link both keep them.

// How long a write may hold its caller to hand its bytes to the system. The tty layer takes a
// frame at once; the bound only matters for a device that stopped reading.
constexpr int writeHandOverMs = 2000;

// How long a close, or a change of line settings on the open port, waits for what was written
// to leave the line: the system's queue empties at line speed, and closing or changing the
// speed would catch the rest on its way out. The slowest line is 1200 bps with parity, 11 bits
// a byte. The longest frame (13-byte lead-in, a command word of up to 9 letters, 3-byte
// separator, up to 6 payload bytes: 31 bytes) takes 284 ms there. But a Send, in the window
// and on the command line alike, writes its twelve frames and RESET (326 bytes, 2.99 s of line
// time) with only pauseAfterFrameMs after each: some 1.8 s of them still wait in the queue when
// RESET is written, and a Disconnect, the end of a command or the restart's new settings may
// come next. This lets all of them out.
constexpr int drainBeforeCloseMs = 2000;

// Discarding stale input takes what has arrived, not what keeps coming.
constexpr int discardInputAtMostMs = 100;

// After a failed wait on a device that is still there, so that a caller that waits again
// cannot keep the processor busy.
constexpr int failedWaitPauseMs = 10;
