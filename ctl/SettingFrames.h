#pragma once

#include "ctl/SettingKeys.h"
#include "protocol/Encoders.h"
#include "protocol/Report.h"

// The frame that writes a writable key's value, built by the window's encoders with their
// input checks; a list entry outside its list is refused too.
protocol::FrameOrRefusal FrameOf(const SettingKey &key, const protocol::FieldUpdate &value);
