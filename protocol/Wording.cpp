/*
 * Joins words into messages: lists with "and", greedy word wrapping, and two sentences with a full
 * stop between them.
 */
#include "protocol/Wording.h"

QString JoinedWithAnd(const QStringList &items)
{
    if (items.size() < 2)
        return items.join(QString());
    return items.first(items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

QStringList WrappedLines(const QString &text, qsizetype width)
{
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString &word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // A word joins the line if the line, a space and the word fit. With width 10, "aaaa
            // bbbb cc" gives "aaaa bbbb" and "cc".
            if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
                lines << line;
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        // An empty paragraph still adds an empty line, so "a\n\nb" keeps its blank line.
        lines << line;
    }
    return lines;
}

QString JoinedSentences(const QString &first, const QString &second)
{
    if (first.isEmpty() || second.isEmpty())
        return first + second;
    const bool ended = first.endsWith(QLatin1Char('.')) || first.endsWith(QLatin1Char('!')) || first.endsWith(QLatin1Char('?'));
    return first + (ended ? QStringLiteral(" ") : QStringLiteral(". ")) + second;
}
