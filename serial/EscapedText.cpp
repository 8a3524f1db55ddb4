#include "serial/EscapedText.h"

bool IsHiddenCharacter(char16_t c)
{
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return true;
    // Arabic letter mark, left-to-right and right-to-left marks, embeddings and overrides,
    // isolates, and the line and paragraph separators.
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
}

QString EscapeControlCharacters(QStringView text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (!IsHiddenCharacter(code))
            shown += c;
        else if (code < 0x100)
            shown += QStringLiteral("\\x%1").arg(unsigned(code), 2, 16, QLatin1Char('0'));
        else
            shown += QStringLiteral("\\u%1").arg(unsigned(code), 4, 16, QLatin1Char('0'));
    }
    return shown;
}
