#pragma once

#include "ctl/SettingKeys.h"
#include "protocol/Encoders.h"
#include "protocol/Report.h"

// The frame that writes a writable key's value, built by the settings table with its input
// checks. A list entry is matched in any case, as typed on a command line, and one outside its
// list is refused with the entries it could be.
protocol::FrameOrRefusal FrameOf(const SettingKey &key, const protocol::FieldUpdate &value);
