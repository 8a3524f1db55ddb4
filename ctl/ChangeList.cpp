/*
 * Lists the writable settings a plan would change, one "key: old -> new" line each, in
 * WritableKeys order, with the values made printable.
 */
#include "ctl/ChangeList.h"

#include "ctl/KeyValues.h"
#include "ctl/Printable.h"
#include "ctl/SettingFrames.h"
#include "ctl/SettingKeys.h"

QStringList ChangeLines(const protocol::ConverterReport &current, const protocol::ConverterReport &planned)
{
    QStringList lines;
    for (const SettingKey &key : WritableKeys()) {
        const protocol::FieldUpdate *before = current.find(key.field);
        const protocol::FieldUpdate *after = planned.find(key.field);
        // A key the plan lacks is skipped; when a key the current report lacks is listed, its old
        // value reads "nothing".
        if (after == nullptr)
            continue;
        if (SameFrame(key, before, *after))
            continue;
        const QString oldText = before ? Printable(PlainTextOf(key, *before)) : QStringLiteral("nothing");
        lines << QStringLiteral("%1: %2 -> %3").arg(QLatin1String(key.name), oldText, Printable(PlainTextOf(key, *after)));
    }
    return lines;
}
