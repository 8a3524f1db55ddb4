#pragma once

#include "protocol/Report.h"

#include <QStringList>

// One "key: old -> new" line per writable key whose frame would change what the converter
// has: compared as the bytes of its frame, so that "8080" and " 8080" are no change. A key
// the converter did not report shows "nothing" as its old value. Empty: the write changes
// nothing. Pure.
QStringList ChangeLines(const protocol::ConverterReport &current, const protocol::ConverterReport &planned);
