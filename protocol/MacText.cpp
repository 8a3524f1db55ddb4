/*
 * Reads a dash-separated MAC text into six bytes. MacPart parses one part as hexadecimal, and
 * MacToBytes stores the parts in order into a zero-filled array, so bytes with no part stay zero.
 */
#include "protocol/MacText.h"

#include "protocol/Spaces.h"

namespace protocol {

namespace {

int HexDigitValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}

std::optional<quint8> MacPart(QStringView part)
{
    if (part.isEmpty())
        return std::nullopt;
    int value = 0;
    for (QChar c : part) {
        const int digit = HexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + digit;
        // Checking after each digit stops the value growing, so "00FF" gives 255 while "100" fails
        // at its third digit. Leading zeros are allowed at any length.
        if (value > 0xFF)
            return std::nullopt;
    }
    return static_cast<quint8>(value);
}

} // namespace

std::optional<QByteArray> MacToBytes(const QString &text)
{
    QByteArray bytes(6, '\0');
    const QStringView trimmed = TrimSpaces(text);
    if (trimmed.isEmpty())
        return bytes;
    qsizetype index = 0;
    for (QStringView part : trimmed.tokenize(u'-')) {
        // A seventh part is refused before it is parsed. Fewer parts leave the tail zero: "1-2"
        // gives 01 02 00 00 00 00.
        if (index == bytes.size())
            return std::nullopt;
        const std::optional<quint8> value = MacPart(part);
        if (!value)
            return std::nullopt;
        bytes[index++] = static_cast<char>(*value);
    }
    return bytes;
}

} // namespace protocol
