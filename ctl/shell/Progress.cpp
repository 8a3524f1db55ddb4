#include "ctl/shell/Progress.h"

#include "ctl/core/ExitStatus.h"
#include "ctl/shell/LiveBoard.h"
#include "ctl/shell/StandardOutput.h"

#include <mutex>
#include <unistd.h>

namespace {
constexpr int BarWidth = 30;
std::mutex writing;
}

Progress::Progress(bool terminal, QString prefix, LiveBoard *board)
    : terminal_(terminal)
    , prefix_(std::move(prefix))
    , board_(board)
{
}

bool Progress::StandardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

void Progress::message(const QString &text)
{
    if (board_ != nullptr) {
        board_->message(prefix_, text);
        return;
    }
    finish();
    write(prefix_ + text + QLatin1Char('\n'));
}

void Progress::step(int done, int total, const QString &text)
{
    if (board_ != nullptr) {
        board_->message(prefix_, text);
        return;
    }
    if (!terminal_) {
        write(prefix_ + text + QLatin1Char('\n'));
        return;
    }
    const int filled = total > 0 ? qBound(0, done * BarWidth / total, BarWidth) : 0;
    const QString bar = QString(filled, QLatin1Char('#')) + QString(BarWidth - filled, QLatin1Char('.'));
    // Carriage return and erase to the end of the line: the bar is redrawn in place.
    write(QStringLiteral("\r[%1] %2%3\x1b[K").arg(bar, prefix_, text));
    barShown_ = true;
}

void Progress::finish()
{
    if (!barShown_)
        return;
    barShown_ = false;
    write(QStringLiteral("\r\x1b[K"));
}

void Progress::state(const QString &text)
{
    if (board_ != nullptr)
        board_->message(prefix_, text);
}

void Progress::write(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    const std::lock_guard<std::mutex> guard(writing);
    WriteWhole(STDERR_FILENO, bytes);
}

int RefuseBeforeSending(Progress &progress, const QStringList &problems)
{
    for (const QString &problem : problems)
        progress.message(problem);
    progress.message(QStringLiteral("Nothing was sent."));
    return ExitRefused;
}
