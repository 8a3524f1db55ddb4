#pragma once

#include <QSerialPort>
#include <QString>

#include <optional>

// The line settings a settings text such as "9600,E,8,1" stands for. Only 8 data bits and
// 1 stop bit exist on the host link; the speed may be any positive rate (14400 included).
struct LineSettings {
    qint32 baudRate = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
};

// Parses "<speed>,<N|E|O|M|S>,8,1"; nothing for any other text.
std::optional<LineSettings> ParseSettingsText(const QString &text);
