#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The keys that provision's --next counts up, each unit getting the next value: an IPv4
// address as a 32-bit number, a MAC as a 48-bit number, a port as a number.
enum class SequenceKind { Ipv4, Mac, Port };

// Nothing for a key that no sequence counts (the settings table says which do).
std::optional<SequenceKind> SequenceKindOf(const QString &key);
// The keys that --next counts up: the addresses, the MAC, then the ports, each in table order.
QStringList CountedKeys();

// The value as its number; nothing for a text that is not one of its kind.
std::optional<quint64> SequenceNumberOf(SequenceKind kind, const QString &text);
// The number as the value's text ("10.0.0.19", "02-00-00-00-00-12", "8081"); nothing once it
// runs past the kind's last value (255.255.255.255, FF-FF-FF-FF-FF-FF). A port past 65535
// still has a text: the window's check refuses it, with the window's words.
std::optional<QString> SequenceTextOf(SequenceKind kind, quint64 number);
// "255.255.255.255": where a sequence of this kind ends, for messages.
QString SequenceEndText(SequenceKind kind);

// What a journal has handed out of one key: the highest value that a sequence gave, and every
// value given, by a sequence or not (mac=now).
struct HandedOut {
    std::optional<quint64> highestSequenced;
    QSet<quint64> taken;
};

// The value for the next unit: `first`, or the one after the highest value a sequence handed
// out when that is at or past `first`; then on past every value already taken. Never a value
// handed out before, and never pushed on by a value that no sequence gave.
quint64 NextInSequence(quint64 first, const HandedOut &handedOut);
