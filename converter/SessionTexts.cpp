/*
 * Builds the session's messages to the operator by formatting their arguments into fixed
 * sentences. Most embed LinkText, which names the port by ShownName and the speed and parity codes
 * by their list texts.
 */
#include "converter/SessionTexts.h"

#include "protocol/ListEntries.h"

#include <cmath>

QString LinkText(const PortName &port, HostSettings settings)
{
    return QStringLiteral("%1 %2 %3")
        .arg(ShownName(port), protocol::TextOfCode(protocol::ListKind::Speed, settings.speedCode),
             protocol::TextOfCode(protocol::ListKind::Parity, settings.parityCode));
}

QString NoAnswerAtText(const PortName &port, HostSettings settings)
{
    return QStringLiteral("No converter answered at %1.").arg(LinkText(port, settings));
}

QString DetectionStartText(const PortName &port, HostSettings settings)
{
    return QStringLiteral("No answer at %1: trying every speed and parity.").arg(LinkText(port, settings));
}

QString DetectionTryText(const PortName &port, HostSettings settings)
{
    return QStringLiteral("Try: ") + LinkText(port, settings);
}

QString FoundText(const PortName &port, HostSettings settings)
{
    return QStringLiteral("Found the converter at %1.").arg(LinkText(port, settings));
}

QString NoAnswerAnywhereText(const PortName &port)
{
    // Names the port by its label alone, with no speed or parity.
    return QStringLiteral("No converter answered on %1 at any speed and parity.").arg(port.label);
}

// Both append to the shared-port text as given: one adds a parenthesis, the other a full stop and
// a new sentence.
QString SharedPortGoingOnText(const QString &shared)
{
    return shared + QStringLiteral(" (going on: --force).");
}

QString SharedPortRefusedText(const QString &shared)
{
    return shared + QStringLiteral(". Close that program, or give --force to go on anyway.");
}

QString NoReportText()
{
    return QStringLiteral("The converter did not answer IPCONFIG.");
}

QString UnitSwappedText()
{
    return QStringLiteral("the unit was swapped");
}

QString UnitSilentBeforeResetText()
{
    return QStringLiteral("the unit did not answer before RESET (taken off the line?)");
}

QString CutReportText()
{
    return QStringLiteral("The converter's report stopped before it was whole (taken off the line?).");
}

QString ReportFloodText(qsizetype atMostBytes)
{
    // The limit shows in whole KiB, truncated: 16384 bytes gives 16.
    return QStringLiteral("The converter sent more than a report: over %1 KiB without a pause. "
                          "Is it the converter on this line?")
        .arg(atMostBytes / 1024);
}

QString RestartWaitText(const PortName &port, HostSettings settings, qint64 second)
{
    return QStringLiteral("Waiting for the restart at %1: %2 s").arg(LinkText(port, settings)).arg(second);
}

QString RestartAnsweredText(const PortName &port, HostSettings settings, qint64 elapsedMs)
{
    // Elapsed time shows with one decimal: 2340 ms gives 2.3 s.
    return QStringLiteral("The converter answered at %1 after %2 s.")
        .arg(LinkText(port, settings))
        .arg(double(elapsedMs) / 1000.0, 0, 'f', 1);
}

QString RestartTimeoutText(const PortName &port, HostSettings settings, int timeoutMs)
{
    // The time-out uses the default number format, so 30000 ms shows as 30 and 12500 ms as 12.5.
    return QStringLiteral("The converter did not answer at %1 within %2 s of RESET.")
        .arg(LinkText(port, settings))
        .arg(double(timeoutMs) / 1000.0);
}

// The wait is rounded up to tenths of a second: 1210 ms gives ceil(12.1) = 13, shown as 1.3.
QString FinishingFramesText(const QString &stopText, int settingsLeft, qint64 aboutMs)
{
    // settingsLeft picks the wording: 0 names RESET alone, 1 the singular, anything more the
    // counted plural.
    const QString rest = settingsLeft == 0 ? QStringLiteral("RESET goes out")
                         : settingsLeft == 1 ? QStringLiteral("1 more setting and RESET go out")
                                             : QStringLiteral("%1 more settings and RESET go out").arg(settingsLeft);
    // Rounded up: the operator is told no shorter a wait than there is.
    return QStringLiteral("%1 Finishing first: %2 (about %3 s), so that the converter restarts with all new "
                          "settings; then it stops, without waiting for the restart. A second signal stops at once "
                          "and leaves the converter half-written.")
        .arg(stopText, rest)
        .arg(std::ceil(double(aboutMs) / 100.0) / 10.0, 0, 'f', 1);
}

// Names the found codes by their list texts, as the two options take them.
QString ReuseOptionsText(HostSettings found)
{
    return QStringLiteral("To skip the detection next time, give: --speed %1 --parity %2")
        .arg(protocol::TextOfCode(protocol::ListKind::Speed, found.speedCode),
             protocol::TextOfCode(protocol::ListKind::Parity, found.parityCode));
}
