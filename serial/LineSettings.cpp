#include "serial/LineSettings.h"

#include <QStringList>

namespace {

std::optional<QSerialPort::Parity> ParityOfLetter(const QString &letter)
{
    if (letter == QLatin1String("N"))
        return QSerialPort::NoParity;
    if (letter == QLatin1String("E"))
        return QSerialPort::EvenParity;
    if (letter == QLatin1String("O"))
        return QSerialPort::OddParity;
    if (letter == QLatin1String("M"))
        return QSerialPort::MarkParity;
    if (letter == QLatin1String("S"))
        return QSerialPort::SpaceParity;
    return std::nullopt;
}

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
    const int speed = fields[0].toInt(&ok);
    if (!ok || speed <= 0)
        return std::nullopt;
    const auto parity = ParityOfLetter(fields[1]);
    if (!parity)
        return std::nullopt;
    return LineSettings{speed, *parity};
}
