/*
 * Tells of processes the link could not check, then returns empty when no other holder shows or
 * `allow` is set, and otherwise the refusal for the caller to give.
 */
#include "converter/PortUsersCheck.h"

#include "converter/ConverterLink.h"
#include "converter/Narration.h"
#include "converter/SessionTexts.h"

QString CheckPortUsers(const ConverterLink &link, bool allow, Narration &progress)
{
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
