#include "protocol/SubnetMask.h"

#include <QtGlobal>

namespace protocol {

bool IsContiguousMask(const QByteArray &fourBytes)
{
    if (fourBytes.size() != 4)
        return false;
    quint32 mask = 0;
    for (const char byte : fourBytes)
        mask = (mask << 8) | quint8(byte);
    // The zeros below the ones, plus one, is a power of two (or the word wraps to zero).
    const quint32 zeros = ~mask;
    return (zeros & (zeros + 1)) == 0;
}

} // namespace protocol
