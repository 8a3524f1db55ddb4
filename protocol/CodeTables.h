#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// The lists whose selection travels as a one-byte code: each entry's text as the window and the
// converter's report write it, its code on the wire and, for speeds, its rate on the line (the
// parity letters of the line are serial/LineSettings.h's). Lists show their entries in table order. The codes come from the converter's
// command set; they happen to count from 0, but nothing may rely on that.
namespace protocol {

struct SpeedEntry {
    std::string_view text;
    int code; // COMBTL
    qint32 bitsPerSecond;
};

struct ParityEntry {
    std::string_view text;
    int code; // COMJY; also the host link's parity
};

struct ProtocolEntry {
    std::string_view text;
    int code; // SETPRO
};

inline constexpr std::array<SpeedEntry, 9> speedTable{{
    {"1200", 0, 1200},
    {"2400", 1, 2400},
    {"4800", 2, 4800},
    {"9600", 3, 9600},
    {"14400", 4, 14400},
    {"19200", 5, 19200},
    {"38400", 6, 38400},
    {"57600", 7, 57600},
    {"115200", 8, 115200},
}};

inline constexpr std::array<ParityEntry, 3> parityTable{{
    {"None", 0},
    {"Even", 1},
    {"Odd", 2},
}};

inline constexpr std::array<ProtocolEntry, 2> protocolTable{{
    {"UDP", 0},
    {"TCP", 1},
}};

// The entry with this text or code; nullptr when there is none.
template <typename Entry, std::size_t N>
constexpr const Entry *EntryOfText(const std::array<Entry, N> &table, std::string_view text)
{
    for (const Entry &entry : table) {
        if (entry.text == text)
            return &entry;
    }
    return nullptr;
}

// Whether the table has an entry with this text. A bool, not a pointer test, so that it stays a
// constant expression where the sanitizers instrument pointer comparisons.
template <typename Entry, std::size_t N>
constexpr bool HasEntryWithText(const std::array<Entry, N> &table, std::string_view text)
{
    for (const Entry &entry : table) {
        if (entry.text == text)
            return true;
    }
    return false;
}

template <typename Entry, std::size_t N> constexpr const Entry *EntryOfCode(const std::array<Entry, N> &table, int code)
{
    for (const Entry &entry : table) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

inline QString TextOf(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// The texts in table order, to fill a list.
template <typename Entry, std::size_t N> QStringList TextsOf(const std::array<Entry, N> &table)
{
    QStringList texts;
    for (const Entry &entry : table)
        texts.append(TextOf(entry.text));
    return texts;
}

// The code of a list entry's text, compared exactly; empty for a text that is no entry, such as
// the empty text of a list without a selection.
template <typename Entry, std::size_t N>
std::optional<int> CodeOfExactText(const std::array<Entry, N> &table, const QString &text)
{
    for (const Entry &entry : table) {
        if (text == QLatin1String(entry.text.data(), qsizetype(entry.text.size())))
            return entry.code;
    }
    return std::nullopt;
}

// Codes go out as one byte, and a code names one entry.
template <typename Entry, std::size_t N> constexpr bool HasDistinctByteCodes(const std::array<Entry, N> &table)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (table[i].code < 0 || table[i].code > 0xFF)
            return false;
        for (std::size_t j = i + 1; j < N; ++j) {
            if (table[i].code == table[j].code || table[i].text == table[j].text)
                return false;
        }
    }
    return true;
}

static_assert(HasDistinctByteCodes(speedTable));
static_assert(HasDistinctByteCodes(parityTable));
static_assert(HasDistinctByteCodes(protocolTable));

} // namespace protocol
