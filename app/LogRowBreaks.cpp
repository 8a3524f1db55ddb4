/*
 * Breaks a line of UTF-8 into rows for a pixel width. Utf8At decodes one character at a time, and
 * RowEnd sums their widths until the next one overflows, then backs up to a break. RowsOfLine
 * chains RowEnd from byte 0.
 */
#include "app/LogRowBreaks.h"

Utf8Character Utf8At(QByteArrayView text, qsizetype at)
{
    const auto byte = [&text](qsizetype i) { return char32_t(static_cast<unsigned char>(text[i])); };
    const char32_t lead = byte(at);
    // The lead byte gives the length, and the mask keeps its payload bits. For "é" (C3 A9): 0xC3 &
    // 0x1F = 0x03, then (0x03 << 6) | 0x29 = 0xE9. A sequence cut off by the end of the text is
    // returned as its lead byte alone.
    const int bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (at + bytes > text.size())
        return {lead, 1};
    char32_t codePoint = bytes == 1 ? lead : lead & (0x7F >> bytes);
    for (int i = 1; i < bytes; ++i)
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    return {codePoint, bytes};
}

qsizetype RowEnd(QByteArrayView line, qsizetype from, int width, const CharacterWidths &widths)
{
    int used = 0;
    qsizetype end = from;
    while (end < line.size()) {
        const Utf8Character c = Utf8At(line, end);
        const int w = widths.of(c.codePoint);
        // The end > from test lets the first character in, even when it alone is wider than the
        // row.
        if (used + w > width && end > from)
            break;
        used += w;
        end += c.bytes;
    }
    if (end >= line.size())
        return line.size();
    // The space that does not fit breaks the row here, and ends it unseen.
    if (line[end] == ' ')
        return end + 1;
    // Stopping above from + 1 keeps at least one byte in the row. With widths of 8 and a width of
    // 24, "ab cd" breaks at 'c', and the scan finds the space, giving the row "ab ".
    for (qsizetype after = end; after > from + 1; --after) {
        const char c = line[after - 1];
        if (c == ' ' || c == '/')
            return after;
    }
    return end;
}

qsizetype RowsOfLine(QByteArrayView line, int width, const CharacterWidths &widths)
{
    // An empty line still ends at once, and counts as one row.
    qsizetype rows = 1;
    for (qsizetype at = RowEnd(line, 0, width, widths); at < line.size(); at = RowEnd(line, at, width, widths))
        ++rows;
    return rows;
}
