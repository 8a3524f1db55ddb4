/*
 * Turns another program's hold on the link's port into a refusal text, or only into a message when
 * `allow` lets the line go on anyway.
 */
#include "ctl/session/PortUsersCheck.h"

#include "ctl/core/SessionTexts.h"
#include "ctl/session/ConverterLink.h"
#include "ctl/shell/Progress.h"

QString CheckPortUsers(const ConverterLink &link, bool allow, Progress &progress)
{
    // A port whose users could not be checked is only noted; it never refuses the line.
    if (const QString unchecked = link.uncheckedPortUsersText(); !unchecked.isEmpty())
        progress.message(unchecked + QLatin1Char('.'));
    const QString shared = link.sharedPortText();
    if (shared.isEmpty())
        return {};
    if (allow) {
        progress.message(SharedPortGoingOnText(shared));
        return {};
    }
    return SharedPortRefusedText(shared);
}
