#pragma once

#include <QDateTime>
#include <QString>

namespace protocol {

// The MAC text made from a local date and time: yy-MM-dd-HH-mm-ss, 17 characters, decimal
// digits only, with the last digit of the year made even so that the address is a unicast
// one (2025 gives 24). Generate MAC in the window and "mac=now" on the command line both use it.
QString GeneratedMacText(const QDateTime &localTime);

} // namespace protocol
