#pragma once

#include "serial/HostSettings.h"
#include "serial/PortName.h"

#include <QString>

// What the converter session tells the operator, each line built from the port and the
// settings it names. Pure.

// "COM1 57600 Even": the port and settings as the window's log names them.
QString LinkText(const PortName &port, HostSettings settings);

QString NoAnswerAtText(const PortName &port, HostSettings settings);
QString DetectionStartText(const PortName &port, HostSettings settings);
QString DetectionTryText(const PortName &port, HostSettings settings);
QString FoundText(const PortName &port, HostSettings settings);
QString NoAnswerAnywhereText(const PortName &port);

// Another program has the port open: told and gone on with (--force), or refused.
QString SharedPortGoingOnText(const QString &shared);
QString SharedPortRefusedText(const QString &shared);

QString NoReportText();
QString ReportFloodText(qsizetype atMostBytes);
// The report stopped before it was whole: the unit was likely taken off the line.
QString CutReportText();
// provision's reasons for a unit that is not the one read any more.
QString UnitSwappedText();
QString UnitSilentBeforeResetText();

QString RestartWaitText(const PortName &port, HostSettings settings, qint64 second);
QString RestartAnsweredText(const PortName &port, HostSettings settings, qint64 elapsedMs);
QString RestartTimeoutText(const PortName &port, HostSettings settings, int timeoutMs);

// The answer to the first stop request while the setting frames go out: `settingsLeft` frames
// and RESET still go out, in about `aboutMs`, and a second request stops at once.
QString FinishingFramesText(const QString &stopText, int settingsLeft, qint64 aboutMs);
// After detect: the options that let later commands skip the detection.
QString ReuseOptionsText(HostSettings found);
