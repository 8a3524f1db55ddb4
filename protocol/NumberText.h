#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace protocol {

// The leading decimal number of a text whose spaces are already trimmed: optional sign,
// digits, optional point and further digits; rounded half to even; 0 when there is none.
// Huge magnitudes saturate far outside the 32-bit range, keeping their sign, so that a
// caller can still tell "too large" from "negative".
qint64 RoundedLeadingNumber(QStringView text);

// Leading decimal number of the text after trimming spaces (only ' '), halves to even;
// 0 when there is none. Empty when the number lies outside the signed 32-bit range.
std::optional<qint32> NumberOfText(const QString &text);

} // namespace protocol
