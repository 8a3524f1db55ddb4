#include "ctl/Lists.h"

// TEMPORARY until the code tables in protocol/ are merged: then these read those tables.
namespace {
const QStringList Speeds{"1200", "2400", "4800", "9600", "14400", "19200", "38400", "57600", "115200"};
const QStringList Parities{"None", "Even", "Odd"};
const QStringList Protocols{"UDP", "TCP"};
} // namespace

QStringList ListTexts(ListKind kind)
{
    switch (kind) {
    case ListKind::Speed: return Speeds;
    case ListKind::Parity: return Parities;
    case ListKind::Protocol: return Protocols;
    }
    return {};
}

std::optional<int> CodeOfText(ListKind kind, const QString &text)
{
    const QStringList texts = ListTexts(kind);
    for (int code = 0; code < texts.size(); ++code) {
        if (texts[code].compare(text, Qt::CaseInsensitive) == 0)
            return code;
    }
    return std::nullopt;
}

QString TextOfCode(ListKind kind, int code)
{
    return ListTexts(kind).value(code);
}

LineSettings HostLineOf(int speedCode, int parityCode)
{
    const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::EvenParity, QSerialPort::OddParity};
    return {Speeds.value(speedCode).toInt(), parities[parityCode]};
}
