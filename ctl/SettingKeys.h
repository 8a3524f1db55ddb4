#pragma once

#include "protocol/SettingsTable.h"

#include <QString>
#include <QStringList>

#include <span>

// The keys of the command line (the JSON object of read, the file and --set of write) are the
// rows of the settings table, in its order: the twelve writable ones as Send writes them, then
// the read-only ones.
using SettingKey = protocol::Setting;
using protocol::ValueKind;

inline std::span<const SettingKey> SettingKeys()
{
    return protocol::Settings();
}
inline std::span<const SettingKey> WritableKeys()
{
    return protocol::WritableSettings();
}
// Null for a name that is no key.
inline const SettingKey *FindKey(const QString &name)
{
    return protocol::FindSetting(name);
}
inline const SettingKey &KeyOf(protocol::ReportField field)
{
    return protocol::SettingOf(field);
}
QStringList KeyNames();
