#pragma once

#include <QString>
#include <QStringView>

// Text that comes from outside (a lock file's holder name) shown as text: control characters,
// line breaks and the characters that reorder or hide text (bidirectional controls) become
// visible escapes, \x0d or \u202e, so they can neither fake nor hide log lines. Pure.
QString EscapeControlCharacters(QStringView text);

// True for the characters that EscapeControlCharacters writes as escapes. Pure.
bool IsHiddenCharacter(char16_t c);
