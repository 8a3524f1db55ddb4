#pragma once

#include "protocol/Report.h"

#include <QString>
#include <QStringList>

#include <span>

// The keys of the command line (the JSON object of read, the file and --set of write), each
// tied to its field of the configuration report.
enum class ValueKind {
    Address,  // dotted IPv4 text (string)
    Number,   // whole number (number)
    Mac,      // "XX-XX-XX-XX-XX-XX" (string)
    Protocol, // "UDP" or "TCP" (string)
    Speed,    // an entry of the speed list (number)
    Parity,   // "None", "Even" or "Odd" (string)
    Flag,     // true or false
    Text,     // what the converter says, as it says it (string)
};

struct SettingKey {
    const char *name;
    protocol::ReportField field;
    ValueKind kind;
    bool writable;
};

// The twelve writable keys in the order the window sends their frames, then the read-only ones.
std::span<const SettingKey> SettingKeys();
std::span<const SettingKey> WritableKeys();
// Null for a name that is no key.
const SettingKey *FindKey(const QString &name);
const SettingKey &KeyOf(protocol::ReportField field);
QStringList KeyNames();
