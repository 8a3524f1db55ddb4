/*
 * Answers speed, parity and protocol list queries by handing the matching code table to a generic
 * lambda through WithTable, so each query is written once for all three tables.
 */
#include "protocol/ListEntries.h"

#include "protocol/CodeTables.h"

namespace protocol {

namespace {

template <typename Use> auto WithTable(ListKind kind, Use use)
{
    switch (kind) {
    case ListKind::Speed: return use(speedTable);
    case ListKind::Parity: return use(parityTable);
    // Protocol falls through to the call after the switch, so a kind value outside the enum also
    // gets the protocol table.
    case ListKind::Protocol: break;
    }
    return use(protocolTable);
}

} // namespace

QStringList ListTexts(ListKind kind)
{
    return WithTable(kind, [](const auto &table) { return TextsOf(table); });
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

std::optional<int> CodeOfTextIgnoringCase(ListKind kind, const QString &text)
{
    // Typed on a command line, "even" and "udp" mean the entries.
    return WithTable(kind, [&text](const auto &table) -> std::optional<int> {
        for (const auto &entry : table) {
            // The whole entry text must match, letters in any case; the first entry in table order
            // wins.
            if (TextOf(entry.text).compare(text, Qt::CaseInsensitive) == 0)
                return entry.code;
        }
        return std::nullopt;
    });
}

QString TextOfCode(ListKind kind, int code)
{
    return WithTable(kind, [code](const auto &table) {
        const auto *entry = EntryOfCode(table, code);
        // An unknown code gives an empty string, not a refusal.
        return entry ? TextOf(entry->text) : QString();
    });
}

} // namespace protocol
