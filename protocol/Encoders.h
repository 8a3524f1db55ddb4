#pragma once

#include <QByteArray>
#include <QString>

// Field encoders and input checks: the settings texts of the window become payloads and
// frames, or a refusal whose text the window shows in a message box. The texts are read by
// NumberText.h, Ipv4Text.h and MacText.h.
namespace protocol {

// A frame ready to write, or the message that explains why none can be built.
struct FrameOrRefusal {
    QByteArray frame;
    QString refusal;
    bool refused() const { return !refusal.isEmpty(); }
};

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
