#include "ctl/ReportOutput.h"

#include "ctl/KeyValues.h"
#include "ctl/Printable.h"
#include "ctl/SettingKeys.h"

#include "protocol/SettingsFile.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// One JSON value as text. QJsonObject would sort the keys; the window's order reads better.
QByteArray JsonText(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// One line of the journal.
QByteArray Members(const protocol::ConverterReport &report, const char *indent, const char *separator)
{
    QByteArrayList members;
    for (const SettingKey &key : SettingKeys()) {
        if (const protocol::FieldUpdate *value = report.find(key.field))
            members << indent + JsonText(QString::fromLatin1(key.name)) + ": "
                           + JsonEscaped(QString::fromUtf8(JsonText(JsonOf(key, *value)))).toUtf8();
    }
    return members.join(separator);
}

} // namespace

QByteArray ReportJson(const protocol::ConverterReport &report)
{
    // The window's Save writes the same text. JSON already escapes the control characters
    // below 0x20, so line by line only the values' other hidden characters change.
    QByteArrayList lines = protocol::SettingsFileText(report).split('\n');
    for (QByteArray &line : lines)
        line = JsonEscaped(QString::fromUtf8(line)).toUtf8();
    return lines.join('\n');
}

QByteArray ReportJsonLine(const protocol::ConverterReport &report)
{
    return "{" + Members(report, "", ", ") + "}";
}

QByteArray ReportLines(const protocol::ConverterReport &report)
{
    QByteArray lines;
    for (const SettingKey &key : SettingKeys()) {
        if (const protocol::FieldUpdate *value = report.find(key.field))
            lines += QByteArray(key.name) + ": " + Printable(PlainTextOf(key, *value)).toUtf8() + '\n';
    }
    return lines;
}
