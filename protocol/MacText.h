#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace protocol {

// Trimmed text split at every '-', each part one hexadecimal byte: six bytes, missing parts
// 0 (an empty text gives six zeros). Empty when a part is empty, not hexadecimal or over FF,
// or when there are more than six parts.
std::optional<QByteArray> MacToBytes(const QString &text);

} // namespace protocol
