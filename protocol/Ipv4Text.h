#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace protocol {

// inet_addr of the trimmed text: four bytes in written order, or empty when it is rejected
// (the all-ones address written as such is accepted).
std::optional<QByteArray> IpToLong(const QString &text);

} // namespace protocol
