/*
 * Maps a ListKind to its code table and answers lookups on it: all texts, all codes in table
 * order, the code of a text matched in any case, and the text of a code (empty when the code is
 * absent). WithTable chooses the table, so each lookup is written once for all tables.
 */
#include "ctl/Lists.h"

#include "protocol/CodeTables.h"

namespace {

template <typename Use> auto WithTable(ListKind kind, Use use)
{
    switch (kind) {
    case ListKind::Speed: return use(protocol::speedTable);
    case ListKind::Parity: return use(protocol::parityTable);
    // Protocol and any value other than Speed or Parity use the protocol table, so every path
    // returns.
    case ListKind::Protocol: break;
    }
    return use(protocol::protocolTable);
}

} // namespace

QStringList ListTexts(ListKind kind)
{
    return WithTable(kind, [](const auto &table) { return protocol::TextsOf(table); });
}

QList<int> ListCodes(ListKind kind)
{
    return WithTable(kind, [](const auto &table) {
        QList<int> codes;
        for (const auto &entry : table)
            codes << entry.code;
        return codes;
    });
}

std::optional<int> CodeOfText(ListKind kind, const QString &text)
{
    // Typed on a command line, "even" and "udp" mean the entries.
    return WithTable(kind, [&text](const auto &table) -> std::optional<int> {
        for (const auto &entry : table) {
            if (protocol::TextOf(entry.text).compare(text, Qt::CaseInsensitive) == 0)
                return entry.code;
        }
        return std::nullopt;
    });
}

QString TextOfCode(ListKind kind, int code)
{
    return WithTable(kind, [code](const auto &table) {
        const auto *entry = protocol::EntryOfCode(table, code);
        return entry ? protocol::TextOf(entry->text) : QString();
    });
}
