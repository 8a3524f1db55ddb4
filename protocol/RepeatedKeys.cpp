#include "protocol/RepeatedKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace protocol {

namespace {

// The end of the string that starts at json[begin] (a '"'): the index of its closing quote.
qsizetype EndOfString(const QByteArray &json, qsizetype begin)
{
    for (qsizetype i = begin + 1; i < json.size(); ++i) {
        if (json[i] == '\\')
            ++i;
        else if (json[i] == '"')
            return i;
    }
    return json.size();
}

// A key as JSON wrote it ("a\u0062" is "ab").
QString KeyText(const QByteArray &quoted)
{
    return QJsonDocument::fromJson('[' + quoted + ']').array().first().toString();
}

} // namespace

QStringList RepeatedTopLevelKeys(const QByteArray &json)
{
    QSet<QString> seen;
    QStringList repeated;
    int depth = 0;
    // At the top level of the object, a string is a key when a ':' follows it.
    bool expectKey = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '"') {
            const qsizetype end = EndOfString(json, i);
            if (depth == 1 && expectKey) {
                const QString key = KeyText(json.mid(i, end - i + 1));
                if (seen.contains(key) && !repeated.contains(key))
                    repeated << key;
                seen.insert(key);
                expectKey = false;
            }
            i = end;
        } else if (c == '{' || c == '[') {
            ++depth;
            expectKey = depth == 1 && c == '{';
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 1) {
            expectKey = true;
        }
    }
    return repeated;
}

} // namespace protocol
