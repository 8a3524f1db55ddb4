/*
 * Holds the simulated converter's settings and turns wire commands into replies. PayloadLengthOf
 * tells the frame parser how many payload bytes each command word takes. ApplySetting decodes such
 * a payload into the state and builds the reply. ReportText writes the state out as the
 * configuration report. Speed, parity and protocol are stored as indexes into the fixed lists.
 * ApplySetting checks each index against its list, while ReportText indexes the lists directly
 * with the stored values.
 */
#include "ConverterState.h"

#include <QHash>
#include <QStringList>

// Linear search with an exact match: 14400 gives 4, 9601 gives -1.
int SpeedIndexOf(unsigned speed)
{
    for (size_t i = 0; i < SpeedList.size(); ++i) {
        if (SpeedList[i] == speed)
            return int(i);
    }
    return -1;
}

// Case is ignored, so "even" and "EVEN" both give 1.
int ParityIndexOf(const QString &name)
{
    for (size_t i = 0; i < ParityList.size(); ++i) {
        if (name.compare(QLatin1String(ParityList[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

std::optional<int> PayloadLengthOf(const QByteArray &command)
{
    // Addresses take 4 bytes, ports and minutes 2, list codes and the client switch 1, the MAC 6,
    // and the plain commands none.
    static const QHash<QByteArray, int> lengths{
        {"CONNECT", 0}, {"IPCONFIG", 0}, {"RESET", 0},
        {"SETLIP", 4}, {"SETGATE", 4}, {"SETZYM", 4}, {"SETSIPA", 4},
        {"SETLPORTA", 2}, {"RSTTIME", 2}, {"SETSPORTA", 2},
        {"SETPRO", 1}, {"COMBTL", 1}, {"COMJY", 1}, {"USESVRA", 1},
        {"SETMAC", 6},
    };
    const auto found = lengths.constFind(command);
    if (found == lengths.constEnd())
        return std::nullopt;
    return *found;
}

namespace {

// Copies the first N payload bytes in order. The payload must hold at least N bytes, which the
// lengths in PayloadLengthOf give through the parser.
template<size_t N>
std::array<quint8, N> BytesOf(const QByteArray &payload)
{
    std::array<quint8, N> bytes{};
    for (size_t i = 0; i < N; ++i)
        bytes[i] = quint8(payload.at(qsizetype(i)));
    return bytes;
}

quint16 NumberOf(const QByteArray &payload)
{
    // Big-endian: bytes 0x1F 0x90 give 8080.
    return quint16(quint8(payload.at(0)) << 8 | quint8(payload.at(1)));
}

bool SetCode(int &field, const QByteArray &payload, size_t listSize)
{
    // The byte is read as unsigned, so a code above 127 cannot turn negative.
    const int code = quint8(payload.at(0));
    // A code at or past the list's end is refused and the field is left as it was. For example,
    // COMBTL 9 fails against the nine speeds.
    if (size_t(code) >= listSize)
        return false;
    field = code;
    return true;
}

} // namespace

QByteArray ApplySetting(ConverterState &state, const QByteArray &command, const QByteArray &payload)
{
    // Words that no branch names fall through to refusal. USESVRA takes any nonzero byte as true.
    bool accepted = true;
    if (command == "SETLIP")
        state.ip = BytesOf<4>(payload);
    else if (command == "SETGATE")
        state.gateway = BytesOf<4>(payload);
    else if (command == "SETZYM")
        state.mask = BytesOf<4>(payload);
    else if (command == "SETSIPA")
        state.serverIp = BytesOf<4>(payload);
    else if (command == "SETMAC")
        state.mac = BytesOf<6>(payload);
    else if (command == "SETLPORTA")
        state.localPort = NumberOf(payload);
    else if (command == "RSTTIME")
        state.resetMinutes = NumberOf(payload);
    else if (command == "SETSPORTA")
        state.serverPort = NumberOf(payload);
    else if (command == "SETPRO")
        accepted = SetCode(state.protocol, payload, ProtocolList.size());
    else if (command == "COMBTL")
        accepted = SetCode(state.speedIndex, payload, SpeedList.size());
    else if (command == "COMJY")
        accepted = SetCode(state.parityIndex, payload, ParityList.size());
    else if (command == "USESVRA")
        state.clientMode = payload.at(0) != 0;
    else
        accepted = false;
    // The reply echoes the command word, for example "SETLIP OK\r\n".
    return accepted ? command + " OK\r\n" : QByteArray("ERROR\r\n");
}

QString DottedText(const std::array<quint8, 4> &address)
{
    return QStringLiteral("%1.%2.%3.%4").arg(address[0]).arg(address[1]).arg(address[2]).arg(address[3]);
}

std::optional<std::array<quint8, 4>> ParseDotted(const QString &text)
{
    // Anything but four parts is refused, such as "1.2.3". Each part must parse as an unsigned
    // number up to 255, so "" or "256" fails.
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    std::array<quint8, 4> address{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const uint value = parts[i].toUInt(&ok);
        if (!ok || value > 255)
            return std::nullopt;
        address[size_t(i)] = quint8(value);
    }
    return address;
}

QString MacText(const std::array<quint8, 6> &mac)
{
    QStringList parts;
    for (quint8 byte : mac)
        parts << QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char('-'));
}

std::optional<std::array<quint8, 6>> ParseMac(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 6)
        return std::nullopt;
    std::array<quint8, 6> mac{};
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        // Base 16 with at most two digits, so "012" is refused even though its value fits;
        // lowercase digits are accepted.
        const uint value = parts[i].toUInt(&ok, 16);
        if (!ok || value > 255 || parts[i].size() > 2)
            return std::nullopt;
        mac[size_t(i)] = quint8(value);
    }
    return mac;
}

QByteArray ReportText(const ConverterState &state, bool okInside)
{
    const auto line = [](const char *key, const QString &value) {
        return QByteArray(key) + value.toLatin1() + "\r\n";
    };
    QByteArray text;
    // The converter's own address goes under a key shorter than three characters: longer keys
    // with "IP" in them name other addresses.
    text += line("IP : ", DottedText(state.ip));
    text += line("GateIP: ", DottedText(state.gateway));
    text += line("Mask: ", DottedText(state.mask));
    text += line("MAC: ", MacText(state.mac));
    text += line("Device ID: ", state.deviceId);
    // Indexes the lists with the stored codes, which are not checked here.
    text += line("Protocol: ", QLatin1String(ProtocolList[size_t(state.protocol)]));
    text += line("Baudrate: ", QString::number(SpeedList[size_t(state.speedIndex)]) + QStringLiteral("bps"));
    text += line("Parity: ", QLatin1String(ParityList[size_t(state.parityIndex)]));
    if (okInside)
        text += line("Status: ", QStringLiteral("OK"));
    text += line("Debug: ", QStringLiteral("NO"));
    text += line("Local port1: ", QString::number(state.localPort));
    text += line("Server IP1: ", DottedText(state.serverIp));
    // The state holds one server address, so the second is always reported as zeros.
    text += line("Server IP2: ", QStringLiteral("0.0.0.0"));
    text += line("Server port1: ", QString::number(state.serverPort));
    text += line("Server enable1: ", state.clientMode ? QStringLiteral("YES") : QStringLiteral("NO"));
    text += line("Reset: ", QString::number(state.resetMinutes));
    return text;
}

bool IsDeviceIdText(const QString &text)
{
    if (text.isEmpty() || text.size() > 16)
        return false;
    for (const QChar c : text) {
        // The ASCII check comes first because isLetterOrNumber also accepts letters such as "é".
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
    }
    return true;
}

QString NextDeviceId(const QString &id)
{
    bool ok = false;
    // toULongLong fails for non-digits or for values beyond 64 bits. "3915" becomes "3916", and a
    // 15-digit number plus one still fits in 16 digits.
    const qulonglong number = id.toULongLong(&ok);
    if (ok && id.size() < 16)
        return QString::number(number + 1);
    // Sixteen-digit numbers and non-numbers keep at most 14 characters before the suffix, so "ABC"
    // becomes "ABC-2" and the result stays within 16 characters.
    return id.left(14) + QStringLiteral("-2");
}
