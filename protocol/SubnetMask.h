#pragma once

#include <QByteArray>

namespace protocol {

// True when the four bytes of a mask, high byte first, are ones followed by zeros
// (255.255.255.0, 255.255.240.0, 0.0.0.0); 255.0.255.0 is no subnet mask. Pure.
bool IsContiguousMask(const QByteArray &fourBytes);

} // namespace protocol
