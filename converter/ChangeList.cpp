/*
 * Walks the writable settings in table order, skips keys the plan leaves out or that SameFrame
 * finds unchanged, and turns each remaining key into one printable line.
 */
#include "converter/ChangeList.h"

#include "converter/SettingFrames.h"
#include "protocol/SettingValues.h"
#include "protocol/SettingsTable.h"
#include "serial/Printable.h"

QStringList ChangeLines(const protocol::ConverterReport &current, const protocol::ConverterReport &planned)
{
    QStringList lines;
    for (const protocol::Setting &key : protocol::WritableSettings()) {
        const protocol::FieldUpdate *before = current.find(key.field);
        const protocol::FieldUpdate *after = planned.find(key.field);
        // A key absent from the plan gets no line, even when the converter reported a value for
        // it.
        if (after == nullptr)
            continue;
        if (SameFrame(key, before, *after))
            continue;
        const QString oldText = before ? Printable(protocol::PlainTextOf(key, *before)) : QStringLiteral("nothing");
        lines << QStringLiteral("%1: %2 -> %3").arg(QLatin1String(key.name), oldText, Printable(protocol::PlainTextOf(key, *after)));
    }
    return lines;
}
