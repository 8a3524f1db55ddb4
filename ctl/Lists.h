#pragma once

#include <QString>
#include <QList>
#include <QStringList>

#include <optional>

// The converter's lists (speed, parity, protocol) as the command line uses them, read from the
// code tables: texts and codes in list order, and codes by text.
enum class ListKind { Speed, Parity, Protocol };

QStringList ListTexts(ListKind kind);
QList<int> ListCodes(ListKind kind); // in the same order
// The entry whose text matches (letters in any case); its code.
std::optional<int> CodeOfText(ListKind kind, const QString &text);
QString TextOfCode(ListKind kind, int code);
