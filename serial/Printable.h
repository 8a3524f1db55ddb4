#pragma once

#include <QString>

// Text from outside (the converter, the system, the command line, a file) as it may be
// printed, by the window's rule: control characters and the marks that reorder or hide text
// become \xNN or \uNNNN, so they can neither act on a terminal nor fake a line.
QString Printable(const QString &text);

// The same, cut to a readable length for a message: "aaaa… (52428800 characters)".
QString Echoed(const QString &text);

// A JSON text with every character the rule hides, inside its strings, written as \uNNNN
// (JSON writers escape only the characters below 0x20). Pure.
QString JsonEscaped(const QString &json);
