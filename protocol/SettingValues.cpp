/*
 * Converts settings between file JSON, command-line text and FieldUpdate. ValueFromText and
 * ValueFromJson check a value by its Setting's kind and return either an update for key.field or a
 * problem text. JsonOf, PlainTextOf and JsonText turn an update back into output. List values come
 * out in the table's spelling, found through their code.
 */
#include "protocol/SettingValues.h"

#include "protocol/ListEntries.h"
#include "protocol/Spaces.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace protocol {

namespace {

// Beyond every 16-bit value, and exact in a double.
constexpr double LargestWholeNumber = 1e15;

ValueOrProblem Value(const Setting &key, const QString &text, bool checked = false)
{
    return {FieldUpdate{key.field, text, checked}, QString()};
}

ValueOrProblem Problem(const QString &reason)
{
    return {FieldUpdate{}, reason};
}

bool IsWholeNumberText(QStringView text)
{
    // At most 15 digits keeps the value below 1e15, so JsonOf's conversion to double is exact; a
    // 16-digit text is refused.
    if (text.isEmpty() || text.size() > 15)
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

ValueOrProblem ListEntry(const Setting &key, ListKind list, const QString &text)
{
    const std::optional<int> code = CodeOfTextIgnoringCase(list, text);
    if (!code)
        return Problem(QStringLiteral("expected one of %1").arg(ListTexts(list).join(QStringLiteral(", "))));
    // Going through the code gives the table's own spelling, so "none" becomes "None".
    return Value(key, TextOfCode(list, *code));
}

ValueOrProblem WholeNumber(const Setting &key, const QString &text)
{
    const QStringView trimmed = TrimSpaces(text);
    if (!IsWholeNumberText(trimmed))
        return Problem(QStringLiteral("expected a whole number"));
    // A sign or a point is refused: "+5" and "5.0" fail, while " 42 " gives "42".
    return Value(key, trimmed.toString());
}

std::optional<bool> FlagOfText(const QString &text)
{
    for (const char *yes : {"true", "yes", "1"}) {
        if (text.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
            return true;
    }
    for (const char *no : {"false", "no", "0"}) {
        if (text.compare(QLatin1String(no), Qt::CaseInsensitive) == 0)
            return false;
    }
    return std::nullopt;
}

} // namespace

ValueOrProblem ValueFromText(const Setting &key, const QString &text)
{
    switch (key.kind) {
    case ValueKind::Mac:
        // The window fills missing parts with zeros; a file or a command line that gives fewer
        // than six parts has more likely lost some.
        if (protocol::TrimSpaces(text).count(QLatin1Char('-')) != 5)
            return Problem(QStringLiteral("expected six parts, XX-XX-XX-XX-XX-XX"));
        // Five dashes means six parts, as in "12-11-02-23-28-08". The text is passed on untrimmed.
        return Value(key, text);
    case ValueKind::Address:
    // Addresses and plain texts pass unchanged, with no check here.
    case ValueKind::Text: return Value(key, text);
    case ValueKind::Number: return WholeNumber(key, text);
    case ValueKind::Protocol: return ListEntry(key, ListKind::Protocol, text);
    // Only the speed text is trimmed before matching.
    case ValueKind::Speed: return ListEntry(key, ListKind::Speed, TrimSpaces(text).toString());
    case ValueKind::Parity: return ListEntry(key, ListKind::Parity, text);
    case ValueKind::Flag:
        if (const std::optional<bool> flag = FlagOfText(text))
            return Value(key, QString(), *flag);
        return Problem(QStringLiteral("expected true or false"));
    }
    // Reached only when kind holds a value outside the enum.
    return Problem(QStringLiteral("unknown kind of value"));
}

ValueOrProblem ValueFromJson(const Setting &key, const QJsonValue &json)
{
    switch (key.kind) {
    case ValueKind::Address:
    case ValueKind::Mac:
    case ValueKind::Text:
    case ValueKind::Protocol:
    case ValueKind::Parity:
        // Speed is not here: a file gives it as a number, not a string.
        if (!json.isString())
            return Problem(QStringLiteral("expected a string"));
        return ValueFromText(key, json.toString());
    case ValueKind::Number:
    case ValueKind::Speed: {
        if (!json.isDouble())
            return Problem(QStringLiteral("expected a number"));
        const double number = json.toDouble();
        // 2.5, infinities and 1e15 are refused, while 9600.0 passes.
        if (!std::isfinite(number) || std::floor(number) != number || std::fabs(number) >= LargestWholeNumber)
            return Problem(QStringLiteral("expected a whole number"));
        // Below 1e15 in magnitude, the conversion to qint64 is exact, so 9600.0 becomes "9600".
        const QString text = QString::number(qint64(number));
        // A negative number is the encoders' to refuse, with the window's message.
        return key.kind == ValueKind::Speed ? ListEntry(key, ListKind::Speed, text) : Value(key, text);
    }
    case ValueKind::Flag:
        if (!json.isBool())
            return Problem(QStringLiteral("expected true or false"));
        // Only a JSON boolean counts; the string "true" is refused here, unlike on a command line.
        return Value(key, QString(), json.toBool());
    }
    return Problem(QStringLiteral("unknown kind of value"));
}

QJsonValue JsonOf(const Setting &key, const FieldUpdate &value)
{
    switch (key.kind) {
    case ValueKind::Flag: return value.checked;
    case ValueKind::Number:
    case ValueKind::Speed:
        // What is not a plain number stays the converter's text, so that nothing is lost.
        if (IsWholeNumberText(value.value))
            return double(value.value.toLongLong());
        return value.value;
    default: return value.value;
    }
}

QString PlainTextOf(const Setting &key, const FieldUpdate &value)
{
    if (key.kind == ValueKind::Flag)
        return value.checked ? QStringLiteral("true") : QStringLiteral("false");
    return value.value;
}

QByteArray JsonText(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // A compact one-element array without its brackets is the JSON of the bare value: true gives
    // "true", and a string keeps its quotes and escapes.
    return array.mid(1, array.size() - 2);
}

} // namespace protocol
