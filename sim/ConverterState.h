#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

// The converter's settings. Serial speed and parity are kept twice: as configured by the
// host, and as the line actually runs; the configured ones take effect at a restart.
struct ConverterState
{
    std::array<quint8, 4> ip{192, 168, 1, 3};
    std::array<quint8, 4> gateway{192, 168, 1, 0};
    std::array<quint8, 4> mask{255, 255, 255, 0};
    std::array<quint8, 6> mac{0x12, 0x11, 0x02, 0x23, 0x28, 0x08};
    quint16 localPort = 8080;
    int protocol = 1; // 0 UDP, 1 TCP
    int speedIndex = 3; // 9600
    int parityIndex = 0; // None
    quint16 resetMinutes = 4320;
    std::array<quint8, 4> serverIp{192, 168, 1, 8};
    quint16 serverPort = 8080;
    bool clientMode = false;
    QString deviceId = QStringLiteral("3915"); // who the unit says it is; never written

    int activeSpeedIndex = 3;
    int activeParityIndex = 0;
};

// The wire codes of the converter's lists: the index is the code.
inline constexpr std::array<unsigned, 9> SpeedList{1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200};
inline constexpr std::array<const char *, 3> ParityList{"None", "Even", "Odd"};
inline constexpr std::array<const char *, 2> ProtocolList{"UDP", "TCP"};

int SpeedIndexOf(unsigned speed); // -1 when not in the list
// A device id the report can carry: 1 to 16 ASCII letters or digits.
bool IsDeviceIdText(const QString &text);
// The id of the unit that replaces one with `id`: a number goes up by one, anything else gets "-2".
QString NextDeviceId(const QString &id);
int ParityIndexOf(const QString &name); // -1 when not in the list

// Payload length of a command word, as the converter expects it; nullopt for a word it does
// not know.
std::optional<int> PayloadLengthOf(const QByteArray &command);

// Applies a setting command (payload of the right length) to the state. Returns the reply:
// a short text with "OK", or "ERROR" for a code outside its list (state unchanged).
QByteArray ApplySetting(ConverterState &state, const QByteArray &command, const QByteArray &payload);

// The configuration report, one "key: value" line per setting, each ending CR LF. With
// okInside, a status line carrying "OK" is put in the middle.
QByteArray ReportText(const ConverterState &state, bool okInside = false);

// Dotted text of four octets, and the reverse (nullopt for anything but four numbers 0-255).
QString DottedText(const std::array<quint8, 4> &address);
std::optional<std::array<quint8, 4>> ParseDotted(const QString &text);
// "12-11-02-23-28-08" and back.
QString MacText(const std::array<quint8, 6> &mac);
std::optional<std::array<quint8, 6>> ParseMac(const QString &text);
