#include "ctl/ReportOutput.h"

#include "ctl/KeyValues.h"
#include "ctl/Printable.h"
#include "ctl/SettingKeys.h"
#include "protocol/SettingsFile.h"

QByteArray ReportJson(const protocol::ConverterReport &report)
{
    // The window's Save writes the same text.
    return protocol::SettingsFileText(report);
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
