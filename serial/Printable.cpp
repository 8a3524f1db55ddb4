#include "serial/Printable.h"

#include "serial/EscapedText.h"

namespace {

// Long enough for every value a setting can take; a longer one is shown in part.
constexpr qsizetype EchoedAtMost = 64;

} // namespace

QString Printable(const QString &text)
{
    return EscapeControlCharacters(text);
}

QString Echoed(const QString &text)
{
    if (text.size() <= EchoedAtMost)
        return Printable(text);
    return Printable(text.left(EchoedAtMost)) + QStringLiteral("… (%1 characters)").arg(text.size());
}

QString JsonEscaped(const QString &json)
{
    QString escaped;
    escaped.reserve(json.size());
    for (const QChar c : json) {
        if (IsHiddenCharacter(c.unicode()))
            escaped += QStringLiteral("\\u%1").arg(unsigned(c.unicode()), 4, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    return escaped;
}
