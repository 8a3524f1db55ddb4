#pragma once

// The command line names list entries as settings files do.
#include "protocol/ListEntries.h"

using protocol::CodeOfText;
using protocol::ListCodes;
using protocol::ListKind;
using protocol::ListTexts;
using protocol::TextOfCode;
