#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The converter's lists (speed, parity, protocol) as settings files and command lines spell
// them, read from the code tables: texts and codes in list order, and codes by text.
namespace protocol {

enum class ListKind { Speed, Parity, Protocol };

QStringList ListTexts(ListKind kind);
QList<int> ListCodes(ListKind kind); // in the same order
// The entry whose text matches (letters in any case, unlike the window's lists); its code.
std::optional<int> CodeOfTextIgnoringCase(ListKind kind, const QString &text);
QString TextOfCode(ListKind kind, int code);

} // namespace protocol
