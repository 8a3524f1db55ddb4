#pragma once

#include <QByteArray>
#include <QStringList>

namespace protocol {

// The keys that the top level of a JSON object names more than once, each once, in order of
// their second appearance. JSON readers keep one of the values without a word; a settings
// file that gives a key twice is a mistake to point out. Expects valid JSON. Pure.
QStringList RepeatedTopLevelKeys(const QByteArray &json);

} // namespace protocol
