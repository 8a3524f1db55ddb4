/*
 * Gives each line event kind its name in the event stream, and joins a unit's values into one
 * escaped text for the operator.
 */
#include "line/LineEvent.h"

#include "serial/Printable.h"

QString LineEventName(LineEventKind kind)
{
    switch (kind) {
    case LineEventKind::Waiting: return QStringLiteral("waiting");
    case LineEventKind::Connected: return QStringLiteral("connected");
    case LineEventKind::Reserved: return QStringLiteral("reserved");
    case LineEventKind::Writing: return QStringLiteral("writing");
    case LineEventKind::Restarting: return QStringLiteral("restarting");
    case LineEventKind::Verifying: return QStringLiteral("verifying");
    case LineEventKind::CheckingNetwork: return QStringLiteral("checking-network");
    case LineEventKind::Done: return QStringLiteral("done");
    case LineEventKind::Failed: return QStringLiteral("failed");
    case LineEventKind::Gone: return QStringLiteral("gone");
    case LineEventKind::PassedOver: return QStringLiteral("passed-over");
    case LineEventKind::DatabaseWaiting: return QStringLiteral("database-waiting");
    case LineEventKind::DatabaseBack: return QStringLiteral("database-back");
    case LineEventKind::PortLost: return QStringLiteral("port-lost");
    case LineEventKind::PortBack: return QStringLiteral("port-back");
    }
    // Reached only for a value outside the listed enumerators, which gets an empty name.
    return {};
}

QString ValuesText(const KeyTexts &values)
{
    QStringList texts;
    // Keys are left out: only the texts are kept, in the order given, each passed through
    // Printable and joined by a comma and a space.
    for (const auto &value : values)
        texts << Printable(value.second);
    return texts.join(QStringLiteral(", "));
}
