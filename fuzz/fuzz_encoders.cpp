// Settings texts and list codes as an operator might type or leave them, through every encoder.
#include "FuzzCheck.h"

#include "protocol/Encoders.h"
#include "protocol/Frames.h"
#include "protocol/NumberText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace protocol;

namespace {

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

    CheckFrame(ConverterIpFrame(text), "SETLIP", 4);
    CheckFrame(GatewayFrame(text), "SETGATE", 4);
    CheckFrame(SubnetMaskFrame(text), "SETZYM", 4);
    CheckFrame(ServerIpFrame(text), "SETSIPA", 4);
    CheckFrame(LocalPortFrame(1, text), "SETLPORTA", 2);
    CheckFrame(ResetIntervalFrame(text), "RSTTIME", 2);
    CheckFrame(MacFrame(text), "SETMAC", 6);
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
