#pragma once

#include <QByteArray>

// An expected frame written from the documented layout: the lead-in CR LF, eight '%',
// LF CR LF; the command word; the separator CR LF space; the payload.
inline QByteArray ExpectedFrame(const char *commandWordHex, const char *payloadHex = "")
{
    return QByteArray::fromHex(QByteArray("0d0a25252525252525250a0d0a") + commandWordHex
                               + "0d0a20" + payloadHex);
}
