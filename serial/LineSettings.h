#pragma once

#include <QSerialPort>
#include <QString>

#include <array>
#include <optional>

// The line settings a settings text such as "9600,E,8,1" stands for. Only 8 data bits and
// 1 stop bit exist on the host link; the speed may be any positive rate (14400 included).
struct LineSettings {
    qint32 baudRate = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
};

// The parities of the line: the parity list's codes (COMJY), then mark and space, which the serial
// control also takes though no list entry offers them; each with its letter in a settings text.
struct LineParity {
    int code;
    char letter;
    QSerialPort::Parity parity;
};
inline constexpr std::array<LineParity, 5> lineParityTable{{
    {0, 'N', QSerialPort::NoParity},
    {1, 'E', QSerialPort::EvenParity},
    {2, 'O', QSerialPort::OddParity},
    {3, 'M', QSerialPort::MarkParity},
    {4, 'S', QSerialPort::SpaceParity},
}};
// Null for a code without a line parity.
const LineParity *LineParityOfCode(int code);

// Parses "<speed>,<N|E|O|M|S>,8,1"; nothing for any other text.
std::optional<LineSettings> ParseSettingsText(const QString &text);
// The settings text of a line: "9600,N,8,1".
QString SettingsTextOf(const LineSettings &line);
