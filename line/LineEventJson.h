#pragma once

#include "line/LineEvent.h"

#include <QByteArray>

// An event as one line of the event stream: a JSON object with "v", "time", "event", the
// port's identity, then the kind's own keys, named as in the journal's lines, and a line break.
// Pure.
QByteArray LineEventJson(const LineEvent &event);
