/*
 * Turns how far a write got into one sentence on what the converter now runs; only the Frames
 * stage uses the sent keys and the count.
 */
#include "converter/ConverterStateText.h"

QString ConverterStateText(WriteStage stage, const QStringList &sentKeys, int settingCount)
{
    switch (stage) {
    case WriteStage::BeforeFrames: return QStringLiteral("Nothing was sent: the converter keeps its settings.");
    case WriteStage::Frames:
        // Frames with no key sent reads the same as BeforeFrames.
        if (sentKeys.isEmpty())
            return QStringLiteral("Nothing was sent: the converter keeps its settings.");
        // E.g. keys A and B of 12 settings read "Sent A, B (2 of 12 settings)".
        return QStringLiteral("Sent %1 (%2 of %3 settings) and no RESET: the converter still runs its old "
                              "settings until its next restart, when the sent ones take effect.")
            .arg(sentKeys.join(QStringLiteral(", ")))
            .arg(sentKeys.size())
            .arg(settingCount);
    case WriteStage::AfterReset:
        return QStringLiteral("The converter was restarted with all new settings, not verified.");
    case WriteStage::Verifying:
        return QStringLiteral("All settings and RESET were sent; the verification did not finish.");
    case WriteStage::Differs:
        return QStringLiteral("The converter was restarted and reports other settings than were sent.");
    }
    // Reached only for a value outside the listed stages.
    return {};
}
