// Settings texts and list codes as an operator might type or leave them, through every encoder.
#include "FuzzCheck.h"

#include "protocol/Encoders.h"
#include "protocol/Frames.h"
#include "protocol/Ipv4Text.h"
#include "protocol/NumberText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

using namespace protocol;

namespace {

// A plain reader of the one IPv4 form an operator means, on UTF-8 bytes: spaces trimmed,
// then four dot-separated decimal numbers 0 to 255, none with a leading zero but 0 itself.
std::optional<QByteArray> PlainDottedQuad(const char *data, size_t size)
{
    std::string text(data, size);
    while (!text.empty() && text.front() == ' ')
        text.erase(text.begin());
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    QByteArray octets;
    size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= text.size() || text[at] != '.')
                return std::nullopt;
            ++at;
        }
        const size_t begin = at;
        int value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - begin < 4) {
            value = value * 10 + (text[at] - '0');
            ++at;
        }
        const size_t digits = at - begin;
        if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && text[begin] == '0'))
            return std::nullopt;
        octets.append(char(value));
    }
    if (at != text.size())
        return std::nullopt;
    return octets;
}

void CheckFrame(const FrameOrRefusal &result, const QByteArray &commandWord, qsizetype payloadSize)
{
    FUZZ_CHECK(result.refused() == result.frame.isEmpty());
    if (result.refused())
        return;
    FUZZ_CHECK(result.frame.size() == 16 + commandWord.size() + payloadSize);
    FUZZ_CHECK(result.frame.startsWith(FrameLeadIn() + commandWord + FrameSeparator()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first four bytes give a list code; the rest is a field's text.
    int code = 0;
    if (size >= sizeof code) {
        std::memcpy(&code, data, sizeof code);
        data += sizeof code;
        size -= sizeof code;
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data),
                                           static_cast<qsizetype>(size));

    // The address encoder accepts exactly the plain reader's texts, with the same bytes.
    const std::optional<QByteArray> address = IpToLong(text);
    // The same text as the encoder sees it (decoding drops a leading byte-order mark).
    const QByteArray utf8 = text.toUtf8();
    const std::optional<QByteArray> plain = PlainDottedQuad(utf8.constData(), size_t(utf8.size()));
    FUZZ_CHECK(address.has_value() == plain.has_value());
    if (address)
        FUZZ_CHECK(*address == *plain);
    FUZZ_CHECK(ConverterIpFrame(text).refused() == !plain.has_value());

    CheckFrame(ConverterIpFrame(text), "SETLIP", 4);
    CheckFrame(GatewayFrame(text), "SETGATE", 4);
    CheckFrame(SubnetMaskFrame(text), "SETZYM", 4);
    CheckFrame(ServerIpFrame(text), "SETSIPA", 4);
    CheckFrame(LocalPortFrame(1, text), "SETLPORTA", 2);
    CheckFrame(ResetIntervalFrame(text), "RSTTIME", 2);
    CheckFrame(MacFrame(text), "SETMAC", 6);
    // A MAC that goes out is a unicast address and not all zeros.
    if (const FrameOrRefusal mac = MacFrame(text); !mac.refused())
        FUZZ_CHECK((mac.frame.right(6).at(0) & 0x01) == 0 && mac.frame.right(6) != QByteArray(6, '\0'));
    CheckFrame(ProtocolFrame(code), "SETPRO", 1);
    CheckFrame(BaudRateFrame(code), "COMBTL", 1);
    CheckFrame(ParityFrame(code), "COMJY", 1);
    CheckFrame(ClientModeFrame(code), "USESVRA", 1);
    FUZZ_CHECK(!ClientModeFrame(code).refused());
    FUZZ_CHECK(ProtocolFrame(code).refused() == (code < 0 || code > 255));

    // The port's payload is the text's number, big-endian, whenever it fits.
    const FrameOrRefusal port = ServerPortFrame(text);
    CheckFrame(port, "SETSPORTA", 2);
    const std::optional<qint32> number = NumberOfText(text);
    const bool fits = number && *number >= 0 && *number <= 65535;
    FUZZ_CHECK(port.refused() == (text.isEmpty() || !fits));
    if (!port.refused()) {
        const char expected[2] = {char(*number >> 8), char(*number & 0xFF)};
        FUZZ_CHECK(port.frame.right(2) == QByteArray(expected, 2));
    }
    return 0;
}
