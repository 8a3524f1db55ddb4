#pragma once

#include <QByteArray>

// Bytes in a prime period, so that a lost or reordered chunk shows in a comparison.
inline QByteArray PatternBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}
