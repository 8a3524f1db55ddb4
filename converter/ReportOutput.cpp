#include "converter/ReportOutput.h"

#include "protocol/SettingValues.h"
#include "protocol/SettingsTable.h"
#include "serial/Printable.h"

#include "protocol/SettingsFile.h"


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
    // The keys are plain ASCII: escaping the whole line changes only the values.
    return JsonEscaped(QString::fromUtf8(protocol::SettingsFileLine(report))).toUtf8();
}

QByteArray ReportLines(const protocol::ConverterReport &report)
{
    QByteArray lines;
    for (const protocol::Setting &key : protocol::Settings()) {
        if (const protocol::FieldUpdate *value = report.find(key.field))
            lines += QByteArray(key.name) + ": " + Printable(protocol::PlainTextOf(key, *value)).toUtf8() + '\n';
    }
    return lines;
}
