#pragma once

// vx3915-ctl's defaults, shared by the command line, the send and --help. The host link's
// first speed and parity are the converter's factory ones (serial/HostSettings.h).

// How long write and provision wait for the converter to answer after RESET.
inline constexpr int DefaultRestartTimeoutMs = 30000;
