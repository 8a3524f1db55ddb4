#pragma once

#include <QByteArray>

#include <functional>

// The bytes the network check sends each way.
inline constexpr int networkProbeSize = 16;

// networkProbeSize printable bytes from `random` (any 32-bit values), never beginning with the
// command frames' lead-in, so that a unit cannot take a probe for a command. Pure.
QByteArray MakeNetworkProbe(const std::function<quint32()> &random);
