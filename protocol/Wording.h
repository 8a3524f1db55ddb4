#pragma once

#include <QString>
#include <QStringList>

// How messages and --help put words together. Pure.

// "a, b and c".
QString JoinedWithAnd(const QStringList &items);

// The text in lines of at most `width` characters, broken between words (a longer word stands
// alone); each "\n" in the text starts a new line.
QStringList WrappedLines(const QString &text, qsizetype width);

// Two sentences of a message as one: "the unit was swapped. Sent ..." The first gets a full
// stop unless it ends with one already; either may be empty.
QString JoinedSentences(const QString &first, const QString &second);
