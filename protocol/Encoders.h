#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Field encoders and input checks: the settings texts of the window become payloads and
// frames, or a refusal whose text the window shows in a message box.
namespace protocol {

// A frame ready to write, or the message that explains why none can be built.
struct FrameOrRefusal {
    QByteArray frame;
    QString refusal;
    bool refused() const { return !refusal.isEmpty(); }
};

// Leading decimal number of the text after trimming spaces (only ' '), halves to even;
// 0 when there is none. Empty when the number lies outside the signed 32-bit range.
std::optional<qint32> NumberOfText(const QString &text);

// The trimmed text as four dot-separated decimal octets (0 to 255, no leading zeros): four
// bytes in written order, as inet_addr gives them; empty for any other text.
std::optional<QByteArray> IpToLong(const QString &text);

// Trimmed text split at every '-', each part one hexadecimal byte: six bytes, missing parts
// 0 (an empty text gives six zeros). Empty when a part is empty, not hexadecimal or over FF,
// or when there are more than six parts.
std::optional<QByteArray> MacToBytes(const QString &text);

FrameOrRefusal ConverterIpFrame(const QString &text);       // SETLIP
FrameOrRefusal GatewayFrame(const QString &text);           // SETGATE
FrameOrRefusal SubnetMaskFrame(const QString &text);        // SETZYM
FrameOrRefusal LocalPortFrame(int index, const QString &text); // SETLPORT + letter (index 1..26)
FrameOrRefusal ProtocolFrame(int code);                     // SETPRO
FrameOrRefusal MacFrame(const QString &text);               // SETMAC
FrameOrRefusal BaudRateFrame(int code);                     // COMBTL
FrameOrRefusal ParityFrame(int code);                       // COMJY
FrameOrRefusal ResetIntervalFrame(const QString &text);     // RSTTIME
FrameOrRefusal ServerIpFrame(const QString &text);          // SETSIPA
FrameOrRefusal ServerPortFrame(const QString &text);        // SETSPORTA
FrameOrRefusal ClientModeFrame(int value);                  // USESVRA

} // namespace protocol
