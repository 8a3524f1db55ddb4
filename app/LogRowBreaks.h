#pragma once

#include <QByteArrayView>

#include <array>
#include <functional>

// Where the log's rows break, over a line's UTF-8 bytes and the widths its characters are
// drawn at (a proportional font's advances, or a test's table). A row holds what fits in the
// pane's width and breaks after the last space or "/" in reach, so a word or a path name is
// never cut while a break is near; the space that breaks stays at the end of its row, where it
// is not seen, and no row starts with it. Where no break is in reach the row breaks at the
// width. A row shows at least one character, however narrow the pane. Pure.
struct CharacterWidths {
    // Pixels for each ASCII character, which most of a log is; others ask `other`.
    std::array<int, 128> ascii{};
    std::function<int(char32_t)> other;
    // No character is wider than this for each byte it takes: long lines are cut by it
    // without measuring.
    int widest = 1;

    int of(char32_t codePoint) const
    {
        return codePoint < 128 ? ascii[codePoint] : other(codePoint);
    }
};

// The code point that starts at byte `at` of valid UTF-8, and how many bytes it takes.
struct Utf8Character {
    char32_t codePoint;
    int bytes;
};
Utf8Character Utf8At(QByteArrayView text, qsizetype at);

// True for a byte that starts a character (not a continuation byte).
inline bool StartsUtf8Character(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

// The end, in bytes, of the row that starts at `from` (a character's first byte) in `line`.
qsizetype RowEnd(QByteArrayView line, qsizetype from, int width, const CharacterWidths &widths);

// Rows of a line, at least one.
qsizetype RowsOfLine(QByteArrayView line, int width, const CharacterWidths &widths);
