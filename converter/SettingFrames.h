#pragma once

#include "protocol/Encoders.h"
#include "protocol/Report.h"
#include "protocol/SettingsTable.h"

// The frame that writes a writable key's value, built by the settings table with its input
// checks. A list entry is matched in any case, as typed on a command line, and one outside its
// list is refused with the entries it could be.
protocol::FrameOrRefusal FrameOf(const protocol::Setting &key, const protocol::FieldUpdate &value);

// Whether `value` is there and writes the same frame as `other`: the converter holds them as
// one setting ("TCP" and "tcp"). A value no frame can hold is never the same.
bool SameFrame(const protocol::Setting &key, const protocol::FieldUpdate *value, const protocol::FieldUpdate &other);
