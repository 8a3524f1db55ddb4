#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace protocol {

// The trimmed text as four dot-separated decimal octets (0 to 255, no leading zeros): four
// bytes in written order, as inet_addr gives them; empty for any other text.
std::optional<QByteArray> IpToLong(const QString &text);

} // namespace protocol
