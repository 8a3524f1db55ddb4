#pragma once

#include "protocol/Encoders.h"
#include "protocol/Report.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <span>
#include <string_view>

// The converter's settings as one ordered table: each row names a setting's key (the JSON key
// of vx3915-ctl), its field of the report, the kind of value it holds, how its frame is built
// and its factory value. The twelve writable rows come first, in the order Send writes them;
// the read-only fields the report also names follow. The keys of vx3915-ctl and of the settings
// file, the factory values and Send's order come from the rows. A new writable setting needs
// more than its row: a ReportField before DeviceId and the report key rule that finds it
// (Report.h, Report.cpp), a frame encoder (Encoders.h), the window's control (a Form1 member,
// its builder, ControlOf in app/SettingsForm.cpp, app/TabOrder.cpp, app/Accessibility.cpp),
// the simulator's command and report line (sim/ConverterState.cpp), and their tests.
namespace protocol {

enum class ValueKind {
    Address, // dotted IPv4 text
    Number, // whole number
    Mac, // "XX-XX-XX-XX-XX-XX"
    Protocol, // an entry of protocolTable
    Speed, // an entry of speedTable
    Parity, // an entry of parityTable
    Flag, // ticked or not
    Text, // what the converter says, as it says it
};

// Whether vx3915-ctl's provision may give each unit the next value of a setting (--next),
// counted as the setting's kind counts: an address or a MAC as one number, a number as itself.
enum class Counting { None, Up };

struct Setting {
    const char *name;
    ReportField field;
    ValueKind kind;
    bool writable;
    // The frame that writes the value, with its input checks; list entries are matched exactly.
    // Null for read-only rows.
    FrameOrRefusal (*frame)(const FieldUpdate &value);
    std::string_view factoryText; // a text or list entry text; empty for the flag and read-only rows
    bool factoryChecked; // the flag's factory value
    Counting counting;
};

// Every row, in table order.
std::span<const Setting> Settings();
// The twelve writable rows, in the order Send writes them.
std::span<const Setting> WritableSettings();
// Send writes this many rows, up to the later of the baud rate and parity rows, lets the host
// link follow the new speed and parity, then the rest.
std::size_t SettingsBeforeHostLinkFollows();

const Setting &SettingOf(ReportField field);
// Null for a name that is no key.
const Setting *FindSetting(const QString &name);

// The frame of a writable row's value; a read-only row is refused.
FrameOrRefusal SettingFrame(const Setting &setting, const FieldUpdate &value);

// The factory value of a writable row, and of all of them in table order.
FieldUpdate FactoryValue(ReportField field);
QList<FieldUpdate> FactoryValues();

// The keys, in table order.
QStringList SettingNames();

} // namespace protocol
