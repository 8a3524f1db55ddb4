/*
 * Builds command frames by plain concatenation: lead-in, command word, separator, payload. The
 * three fixed commands use a bare word with no payload.
 */
#include "protocol/Frames.h"

namespace protocol {

QByteArray FrameLeadIn()
{
    return QByteArrayLiteral("\r\n%%%%%%%%\n\r\n");
}

QByteArray FrameSeparator()
{
    return QByteArrayLiteral("\r\n ");
}

QByteArray BuildFrame(const QByteArray &commandWord, const QByteArray &payload)
{
    QByteArray frame;
    // 16 is the 13-byte lead-in plus the 3-byte separator, so the appends below fit without
    // growing the buffer.
    frame.reserve(16 + commandWord.size() + payload.size());
    frame += FrameLeadIn();
    frame += commandWord;
    frame += FrameSeparator();
    frame += payload;
    return frame;
}

QByteArray ConnectFrame()
{
    return BuildFrame("CONNECT");
}

QByteArray IpconfigFrame()
{
    return BuildFrame("IPCONFIG");
}

QByteArray ResetFrame()
{
    return BuildFrame("RESET");
}

} // namespace protocol
