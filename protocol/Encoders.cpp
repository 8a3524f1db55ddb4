/*
 * Turns the settings typed or selected in the window into the converter's command frames. Each
 * public function checks its input and returns one of two results: a frame from BuildFrame, made
 * of the command word and its payload, with an empty message; or an empty frame with the message
 * to show. Addresses become their bytes through IpToLong, numbers become two bytes with the high
 * byte first, and list selections become one code byte. The calls share no state and may come in
 * any order.
 */
#include "protocol/Encoders.h"

#include "protocol/Frames.h"
#include "protocol/Ipv4Text.h"
#include "protocol/MacText.h"
#include "protocol/NumberText.h"
#include "protocol/Spaces.h"
#include "protocol/SubnetMask.h"

namespace protocol {

namespace {

FrameOrRefusal Refuse(const QString &message)
{
    return {QByteArray(), message};
}

FrameOrRefusal Frame(const QByteArray &commandWord, const QByteArray &payload)
{
    return {BuildFrame(commandWord, payload), QString()};
}

// The range a two-byte payload can carry; 0 is inside it, so ports and intervals of 0 pass.
bool FitsWord16(qint64 n)
{
    return n >= 0 && n <= 0xFFFF;
}

// High byte first.
QByteArray Word16(qint64 n)
{
    Q_ASSERT(FitsWord16(n));
    // 8080 is 0x1F90 and goes out as 0x1F, 0x90. The assertion only guards debug builds, so each
    // caller tests FitsWord16 first.
    const char bytes[2] = {static_cast<char>((n >> 8) & 0xFF), static_cast<char>(n & 0xFF)};
    return QByteArray(bytes, 2);
}

bool FitsCodeByte(int code)
{
    return code >= 0 && code <= 0xFF;
}

QByteArray CodeByte(int code)
{
    // CodeFrame tests FitsCodeByte first, so only codes from 0 to 255 reach the cast.
    return QByteArray(1, static_cast<char>(code));
}

FrameOrRefusal AddressFrame(const QByteArray &commandWord, const QString &text,
                            const QString &refusal)
{
    const std::optional<QByteArray> address = IpToLong(text);
    if (!address)
        return Refuse(refusal);
    return Frame(commandWord, *address);
}

FrameOrRefusal CodeFrame(const QByteArray &commandWord, int code, const QString &refusal)
{
    if (!FitsCodeByte(code))
        return Refuse(refusal);
    return Frame(commandWord, CodeByte(code));
}

} // namespace

FrameOrRefusal ConverterIpFrame(const QString &text)
{
    return AddressFrame("SETLIP", text, QStringLiteral("Enter the correct converter IP"));
}

FrameOrRefusal GatewayFrame(const QString &text)
{
    return AddressFrame("SETGATE", text, QStringLiteral("Enter the correct gateway"));
}

FrameOrRefusal SubnetMaskFrame(const QString &text)
{
    const std::optional<QByteArray> mask = IpToLong(text);
    if (!mask)
        return Refuse(QStringLiteral("Enter the correct subnet mask"));
    // A mask with a gap in its ones (255.0.255.0) splits no network: the converter would not
    // reach its own.
    if (!IsContiguousMask(*mask))
        return Refuse(QStringLiteral("Enter a subnet mask whose ones come first, such as 255.255.255.0"));
    return Frame("SETZYM", *mask);
}

FrameOrRefusal LocalPortFrame(int index, const QString &text)
{
    Q_ASSERT_X(index >= 1 && index <= 26, "LocalPortFrame", "index must name a letter A to Z");
    const std::optional<qint32> port = NumberOfText(text);
    if (!port || !FitsWord16(*port))
        return Refuse(QStringLiteral("Enter the correct local port number"));
    // The index picks the trailing letter as 64 + index: 1 gives "SETLPORTA" and 3 gives
    // "SETLPORTC".
    return Frame(QByteArray("SETLPORT") + static_cast<char>(64 + index), Word16(*port));
}

FrameOrRefusal ProtocolFrame(int code)
{
    return CodeFrame("SETPRO", code, QStringLiteral("Select the protocol type"));
}

FrameOrRefusal MacFrame(const QString &text)
{
    const std::optional<QByteArray> mac = MacToBytes(text);
    if (!mac)
        return Refuse(QStringLiteral("Enter the correct converter MAC"));
    // No device may take the all-zero address or a group address (first byte odd) as its
    // own: the converter would be unreachable.
    if (*mac == QByteArray(6, '\0'))
        return Refuse(QStringLiteral("Enter the converter MAC"));
    // Tests the lowest bit of the first byte: 0x01 or 0x03 is refused and 0x02 passes.
    if ((static_cast<quint8>(mac->at(0)) & 0x01) != 0)
        return Refuse(QStringLiteral("Converter MAC can not be a multicast address: its first byte must be even"));
    return Frame("SETMAC", *mac);
}

FrameOrRefusal BaudRateFrame(int code)
{
    return CodeFrame("COMBTL", code, QStringLiteral("Select the baud rate"));
}

FrameOrRefusal ParityFrame(int code)
{
    return CodeFrame("COMJY", code, QStringLiteral("Select the serial parity"));
}

FrameOrRefusal ResetIntervalFrame(const QString &text)
{
    const std::optional<qint32> minutes = NumberOfText(text);
    // A number beyond 32 bits has no value, but its sign still tells which message fits.
    const bool negative = minutes ? *minutes < 0 : RoundedLeadingNumber(TrimSpaces(text)) < 0;
    // Emptiness looks at the text as typed: a text of spaces is not empty and counts as 0.
    if (text.isEmpty() || negative)
        return Refuse(QStringLiteral("Enter the correct reset interval"));
    // Reached with a text that is neither empty nor negative. "70000", or a number past 32 bits,
    // gets the upper-limit message rather than the general one.
    if (!minutes || *minutes > 0xFFFF)
        return Refuse(QStringLiteral("Reset interval can not be greater than 65535 minutes"));
    return Frame("RSTTIME", Word16(*minutes));
}

FrameOrRefusal ServerIpFrame(const QString &text)
{
    // An empty text gets its own message before the address is parsed.
    if (text.isEmpty())
        return Refuse(QStringLiteral("Enter the IP address"));
    return AddressFrame("SETSIPA", text, QStringLiteral("Enter the correct server IP"));
}

FrameOrRefusal ServerPortFrame(const QString &text)
{
    const std::optional<qint32> port = NumberOfText(text);
    // Empty text, text that is not a number and numbers outside 0 to 65535 all get the same
    // message.
    if (text.isEmpty() || !port || !FitsWord16(*port))
        return Refuse(QStringLiteral("Enter the correct port number"));
    return Frame("SETSPORTA", Word16(*port));
}

FrameOrRefusal ClientModeFrame(int value)
{
    // Any nonzero value is sent as 1, so the payload byte is always 0 or 1.
    return Frame("USESVRA", CodeByte(value != 0 ? 1 : 0));
}

} // namespace protocol
