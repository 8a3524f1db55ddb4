/*
 * Writes a report as a settings file and reads one back. Members builds each "key": value pair
 * from the fields the report holds, in the settings table's order, and both writers join those
 * same pairs, either one per indented line or all on one line. ReadSettingsFile parses with
 * QJsonDocument and stops at the first wrong shape. Otherwise it pairs every key with its table
 * row and the value read from it.
 */
#include "protocol/SettingsFile.h"

#include "protocol/RepeatedKeys.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace protocol {

namespace {

// "key": value, for each field the report holds, in the table's order.
QByteArrayList Members(const ConverterReport &report)
{
    QByteArrayList members;
    for (const Setting &key : Settings()) {
        if (const FieldUpdate *value = report.find(key.field))
            members << JsonText(QString::fromLatin1(key.name)) + ": " + JsonText(JsonOf(key, *value));
    }
    return members;
}

} // namespace

QByteArray SettingsFileText(const ConverterReport &report)
{
    const QByteArrayList members = Members(report);
    // An empty report gives "{\n}\n", and two members give "{\n  a,\n  b\n}\n".
    return "{" + (members.isEmpty() ? QByteArray() : "\n  " + members.join(",\n  ")) + "\n}\n";
}

QByteArray SettingsFileLine(const ConverterReport &report)
{
    return "{" + Members(report).join(", ") + "}";
}

SettingsFileContent ReadSettingsFile(const QByteArray &text)
{
    SettingsFileContent content;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        content.shape = SettingsFileContent::Shape::NotJson;
        content.jsonError = error.errorString();
        content.jsonErrorByte = error.offset;
        // Only the bytes before the parser's offset are decoded, so each multi-byte UTF-8
        // character ahead of the error counts as one character.
        content.jsonErrorCharacter = QString::fromUtf8(text.left(error.offset)).toUcs4().size();
        return content;
    }
    if (!document.isObject()) {
        content.shape = SettingsFileContent::Shape::NotObject;
        return content;
    }
    // Repeated keys are looked for in the raw text, not in the parsed object.
    content.repeatedKeys = RepeatedTopLevelKeys(text);
    const QJsonObject object = document.object();
    for (auto entry = object.begin(); entry != object.end(); ++entry) {
        const Setting *key = FindSetting(entry.key());
        content.entries << SettingsFileEntry{entry.key(), entry.value(), key,
                                             key != nullptr ? ValueFromJson(*key, entry.value()) : ValueOrProblem{}};
    }
    return content;
}

} // namespace protocol
