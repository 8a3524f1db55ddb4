/*
 * Reads and writes settings texts such as "9600,E,8,1" through the line parity table, which gives
 * each parity both its list code and its letter. A compile-time check keeps every code of the
 * parity list on the line.
 */
#include "serial/LineSettings.h"

#include "protocol/CodeTables.h"

#include <QStringList>

namespace {

// The whole field must equal one letter, case included: "e" or "EE" gives nothing.
std::optional<QSerialPort::Parity> ParityOfLetter(const QString &letter)
{
    for (const LineParity &entry : lineParityTable) {
        if (letter == QLatin1Char(entry.letter))
            return entry.parity;
    }
    return std::nullopt;
}

constexpr bool EveryListedParityIsOnTheLine()
{
    for (const protocol::ParityEntry &listed : protocol::parityTable) {
        bool found = false;
        for (const LineParity &entry : lineParityTable)
            found = found || entry.code == listed.code;
        if (!found)
            return false;
    }
    return true;
}
// The build fails when the parity list gains a code that the line parity table lacks, so
// LineParityOfCode never gives null for a listed code.
static_assert(EveryListedParityIsOnTheLine());

// Only ASCII digits pass, so "+9600" or " 9600" is refused before toInt sees it.
bool IsDecimal(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

std::optional<LineSettings> ParseSettingsText(const QString &text)
{
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() != 4 || !IsDecimal(fields[0]))
        return std::nullopt;
    if (fields[2] != QLatin1String("8") || fields[3] != QLatin1String("1"))
        return std::nullopt;
    bool ok = false;
    // ok is false for digits beyond int's range, such as "99999999999"; "0" or "000" gives 0,
    // refused next.
    const int speed = fields[0].toInt(&ok);
    if (!ok || speed <= 0)
        return std::nullopt;
    const auto parity = ParityOfLetter(fields[1]);
    if (!parity)
        return std::nullopt;
    return LineSettings{speed, *parity};
}

const LineParity *LineParityOfCode(int code)
{
    for (const LineParity &entry : lineParityTable) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

QString SettingsTextOf(const LineSettings &line)
{
    QChar letter;
    // No break: with distinct parities in the table at most one entry matches.
    for (const LineParity &entry : lineParityTable) {
        if (entry.parity == line.parity)
            letter = QLatin1Char(entry.letter);
    }
    return QString::number(line.baudRate) + QLatin1Char(',') + letter + QLatin1String(",8,1");
}
