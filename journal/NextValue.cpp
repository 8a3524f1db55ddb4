/*
 * Finds which settings count up and converts their values between text and number, so that --next
 * can add one to an IPv4 address, a MAC or a port. SequenceKindOf reads the settings table, and
 * CountedKeys orders those keys by kind. SequenceNumberOf and SequenceTextOf convert each way
 * within a kind's range. NextInSequence picks the next free number from what a journal handed out.
 */
#include "journal/NextValue.h"

#include "protocol/Ipv4Text.h"
#include "protocol/MacText.h"
#include "protocol/SettingsTable.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

constexpr quint64 LastIpv4 = 0xFFFFFFFFull;
constexpr quint64 LastMac = 0xFFFFFFFFFFFFull;
// Far past 65535 and still exact: the window's check says what is wrong with it.
constexpr int LongestPortDigits = 9;

// Reads the bytes most significant first: 0A 00 00 13 gives 0x0A000013. With more than eight
// bytes, the first ones would be shifted out.
quint64 BigEndian(const QByteArray &bytes)
{
    quint64 number = 0;
    for (const char byte : bytes)
        number = (number << 8) | quint8(byte);
    return number;
}

} // namespace

std::optional<SequenceKind> SequenceKindOf(const QString &key)
{
    const protocol::Setting *setting = protocol::FindSetting(key);
    // A setting counts only when it is marked Counting::Up; its address, MAC or number kind then
    // picks the sequence, and any other kind gives none.
    if (setting == nullptr || setting->counting != protocol::Counting::Up)
        return std::nullopt;
    switch (setting->kind) {
    case protocol::ValueKind::Address: return SequenceKind::Ipv4;
    case protocol::ValueKind::Mac: return SequenceKind::Mac;
    case protocol::ValueKind::Number: return SequenceKind::Port;
    default: return std::nullopt;
    }
}

QStringList CountedKeys()
{
    QList<std::pair<SequenceKind, QString>> counted;
    for (const protocol::Setting &setting : protocol::Settings()) {
        const QString key = QLatin1String(setting.name);
        if (const std::optional<SequenceKind> kind = SequenceKindOf(key))
            counted.append({*kind, key});
    }
    // The sort is stable, so keys of one kind keep table order; the kinds come in the enum's
    // order: Ipv4, Mac, Port.
    std::stable_sort(counted.begin(), counted.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList keys;
    for (const auto &[kind, key] : std::as_const(counted))
        keys << key;
    return keys;
}

std::optional<quint64> SequenceNumberOf(SequenceKind kind, const QString &text)
{
    switch (kind) {
    case SequenceKind::Ipv4:
        if (const std::optional<QByteArray> address = protocol::IpToLong(text))
            return BigEndian(*address);
        return std::nullopt;
    case SequenceKind::Mac:
        if (const std::optional<QByteArray> mac = protocol::MacToBytes(text))
            return BigEndian(*mac);
        return std::nullopt;
    case SequenceKind::Port: {
        // Nine digits at most, so toULongLong cannot overflow, and a value such as 70000 still
        // converts, leaving its refusal to the window's check. Empty text, signs and spaces are
        // refused.
        if (text.isEmpty() || text.size() > LongestPortDigits)
            return std::nullopt;
        for (const QChar c : text) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        return text.toULongLong();
    }
    }
    return std::nullopt;
}

std::optional<QString> SequenceTextOf(SequenceKind kind, quint64 number)
{
    switch (kind) {
    case SequenceKind::Ipv4:
        if (number > LastIpv4)
            return std::nullopt;
        return QStringLiteral("%1.%2.%3.%4")
            .arg((number >> 24) & 0xFF)
            .arg((number >> 16) & 0xFF)
            .arg((number >> 8) & 0xFF)
            .arg(number & 0xFF);
    case SequenceKind::Mac: {
        if (number > LastMac)
            return std::nullopt;
        QStringList parts;
        // Six bytes from the top, each written as two uppercase hex digits: 0x020000000012 gives
        // 02-00-00-00-00-12.
        for (int shift = 40; shift >= 0; shift -= 8)
            parts << QStringLiteral("%1").arg((number >> shift) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
        return parts.join(QLatin1Char('-'));
    }
    case SequenceKind::Port: return QString::number(number);
    }
    return std::nullopt;
}

QString SequenceEndText(SequenceKind kind)
{
    switch (kind) {
    case SequenceKind::Ipv4: return QStringLiteral("255.255.255.255");
    case SequenceKind::Mac: return QStringLiteral("FF-FF-FF-FF-FF-FF");
    case SequenceKind::Port: break;
    }
    // Port breaks out of the switch to reach this return.
    return QStringLiteral("65535");
}

quint64 NextInSequence(quint64 first, const HandedOut &handedOut)
{
    quint64 next = first;
    // With first 10 and highest sequenced 14, next is 15; a highest of 5 is below first and
    // ignored, giving 10. Taken values 15 and 16 would then push 15 on to 17.
    if (handedOut.highestSequenced && *handedOut.highestSequenced >= first)
        next = *handedOut.highestSequenced + 1;
    // Ends: the taken values are finitely many, and 48 bits leave room to count past them.
    while (handedOut.taken.contains(next))
        ++next;
    return next;
}
