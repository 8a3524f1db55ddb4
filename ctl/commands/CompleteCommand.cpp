/*
 * Answers the hidden completion request. The first argument is the index of the word being
 * completed, and the rest are the words typed so far. CompletionCandidates receives them together
 * with the present port names, which list COM names before their by-id and by-path links. Each
 * candidate is printed on its own line.
 */
#include "converter/ExitStatus.h"
#include "ctl/cli/Completion.h"
#include "ctl/commands/Commands.h"
#include "ctl/shell/StandardOutput.h"
#include "serial/PortMap.h"
#include "serial/StableNames.h"

namespace {

// COM names first, then the names that survive a replug.
QStringList PresentPortNames()
{
    QStringList names;
    QStringList stable;
    for (const int n : PresentPorts()) {
        names << PortEntryText(n);
        const StableNames links = StableNamesOf(DevicePathForPort(n));
        for (const QString &link : {links.byId, links.byPath}) {
            if (!link.isEmpty())
                stable << link;
        }
    }
    return names + stable;
}

} // namespace

int RunComplete(const QStringList &arguments)
{
    bool ok = false;
    const qsizetype current = arguments.value(0).toLongLong(&ok);
    // A missing, non-numeric or negative index gives ExitUsage and prints nothing.
    if (!ok || current < 0)
        return ExitUsage;
    const QStringList words = arguments.mid(1);
    const QStringList candidates = CompletionCandidates(words, current, PresentPortNames());
    QByteArray lines;
    for (const QString &candidate : candidates)
        lines += candidate.toUtf8() + '\n';
    PrintResult(lines);
    return ExitDone;
}
