#pragma once

#include "serial/LineSettings.h"

#include <QString>
#include <QStringList>

#include <optional>

// The converter's lists (speed, parity, protocol) as the command line uses them: texts in code
// order, codes by text, and the host link's line settings for a speed and a parity.
enum class ListKind { Speed, Parity, Protocol };

QStringList ListTexts(ListKind kind);
// The entry whose text matches (letters in any case); its code.
std::optional<int> CodeOfText(ListKind kind, const QString &text);
QString TextOfCode(ListKind kind, int code);
LineSettings HostLineOf(int speedCode, int parityCode);
