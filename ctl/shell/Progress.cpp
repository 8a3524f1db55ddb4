/*
 * Writes a command's messages and progress to standard error: on a terminal as one bar line
 * redrawn after a carriage return, elsewhere as plain lines. barShown_ links step() and finish():
 * finish() clears the line only while a bar is shown, and message() calls it first.
 */
#include "ctl/shell/Progress.h"

#include "converter/ExitStatus.h"
#include "ctl/shell/StandardOutput.h"

#include <unistd.h>

namespace {
constexpr int BarWidth = 30;
}

Progress::Progress(bool terminal)
    : terminal_(terminal)
{
}

bool Progress::StandardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

void Progress::message(const QString &text)
{
    finish();
    WriteStandardError((text + QLatin1Char('\n')).toLocal8Bit());
}

void Progress::step(int done, int total, const QString &text)
{
    if (!terminal_) {
        WriteStandardError((text + QLatin1Char('\n')).toLocal8Bit());
        return;
    }
    // Example: step 7 of 20 fills 7 * 30 / 20 = 10 of 30 cells; a total of 0 draws an empty bar,
    // and qBound keeps a done below zero or above total inside the bar.
    const int filled = total > 0 ? qBound(0, done * BarWidth / total, BarWidth) : 0;
    const QString bar = QString(filled, QLatin1Char('#')) + QString(BarWidth - filled, QLatin1Char('.'));
    // Carriage return and erase to the end of the line: the bar is redrawn in place.
    WriteStandardError(QStringLiteral("\r[%1] %2\x1b[K").arg(bar, text).toLocal8Bit());
    barShown_ = true;
}

void Progress::finish()
{
    if (!barShown_)
        return;
    barShown_ = false;
    WriteStandardError(QByteArrayLiteral("\r\x1b[K"));
}

int RefuseBeforeSending(Progress &progress, const QStringList &problems)
{
    for (const QString &problem : problems)
        progress.message(problem);
    // This closing line comes even when the list is empty.
    progress.message(QStringLiteral("Nothing was sent."));
    return ExitRefused;
}
