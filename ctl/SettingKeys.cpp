#include "ctl/SettingKeys.h"

// The names of all keys, in the settings table's order.
QStringList KeyNames()
{
    QStringList names;
    for (const SettingKey &key : SettingKeys())
        names << QLatin1String(key.name);
    return names;
}
