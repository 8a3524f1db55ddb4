#include "protocol/SettingsFile.h"

#include "protocol/SettingValues.h"
#include "protocol/SettingsTable.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace protocol {

namespace {

// Keys from a file are quoted in problems as JSON writes them, cut to a readable length.
constexpr qsizetype LongestQuotedKey = 40;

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

QString QuotedKey(const QString &key)
{
    const QString quoted = QString::fromUtf8(JsonText(key.left(LongestQuotedKey)));
    return key.size() > LongestQuotedKey ? quoted.chopped(1) + QStringLiteral("…\"") : quoted;
}

} // namespace

QByteArray SettingsFileText(const ConverterReport &report)
{
    const QByteArrayList members = Members(report);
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
        content.problems << QStringLiteral("it is not JSON: %1 at character %2").arg(error.errorString()).arg(error.offset);
        return content;
    }
    if (!document.isObject()) {
        content.problems << QStringLiteral("it holds no JSON object of settings");
        return content;
    }
    const QJsonObject object = document.object();
    for (auto entry = object.begin(); entry != object.end(); ++entry) {
        const Setting *key = FindSetting(entry.key());
        if (key == nullptr) {
            content.problems << QStringLiteral("unknown key %1").arg(QuotedKey(entry.key()));
            continue;
        }
        // What the converter says about itself is nothing to set.
        if (!key->writable)
            continue;
        const ValueOrProblem value = ValueFromJson(*key, entry.value());
        if (value.refused())
            content.problems << QStringLiteral("%1: %2").arg(QLatin1String(key->name), value.problem);
        else
            content.values << value.value;
    }
    return content;
}

} // namespace protocol
