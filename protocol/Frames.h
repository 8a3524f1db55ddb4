#pragma once

#include <QByteArray>

// Command frames: lead-in, ASCII command word, separator, raw payload. No length field,
// no checksum, no escaping.
namespace protocol {

QByteArray FrameLeadIn();    // 0D 0A, eight '%', 0A 0D 0A (13 bytes)
QByteArray FrameSeparator(); // 0D 0A 20
QByteArray BuildFrame(const QByteArray &commandWord, const QByteArray &payload = QByteArray());

QByteArray ConnectFrame();
QByteArray IpconfigFrame();
QByteArray ResetFrame();

} // namespace protocol
