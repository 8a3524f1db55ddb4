#pragma once

// The command line reads and prints values as settings files spell them.
#include "protocol/SettingValues.h"

using protocol::JsonOf;
using protocol::PlainTextOf;
using protocol::ValueFromJson;
using protocol::ValueFromText;
using protocol::ValueOrProblem;
