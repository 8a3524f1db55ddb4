#include "ctl/shell/LiveBoard.h"

#include "ctl/shell/StandardOutput.h"
#include "serial/Printable.h"

#include <atomic>
#include <csignal>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

std::atomic<bool> widthChanged{true};
std::atomic<int> knownWidth{80};

void OnWindowChange(int)
{
    widthChanged.store(true);
}

void Write(const QString &text)
{
    WriteStandardError(text.toLocal8Bit());
}

} // namespace

LiveBoard::LiveBoard(Mode mode, const QList<QPair<QString, QString>> &portsKeyAndShown)
    : mode_(mode)
    , board_(NewBoard(portsKeyAndShown))
{
    if (mode_ == Mode::Board) {
        struct sigaction action {};
        action.sa_handler = OnWindowChange;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGWINCH, &action, nullptr);
        widthChanged.store(true);
    }
}

LiveBoard::~LiveBoard()
{
    close();
}

int LiveBoard::TerminalWidth()
{
    if (widthChanged.exchange(false)) {
        struct winsize size {};
        if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
            knownWidth.store(size.ws_col);
    }
    return knownWidth.load();
}

QString LiveBoard::prefixOf(const QString &port) const
{
    if (port.isEmpty())
        return {};
    for (const BoardPort &known : board_.ports) {
        if (known.key == port)
            return known.shown + QStringLiteral(": ");
    }
    return Printable(port) + QStringLiteral(": ");
}

void LiveBoard::clear()
{
    // Up to the board's first row, then erase to the end of the screen. Rows never wrap, so
    // each is one line of the screen.
    if (drawn_ > 0)
        Write(QStringLiteral("\x1b[%1A\r\x1b[J").arg(drawn_));
    drawn_ = 0;
}

void LiveBoard::draw()
{
    if (mode_ != Mode::Board || closed_)
        return;
    // One column short of the width: a row that fills the last column leaves the cursor in a
    // state that terminals treat differently.
    const QStringList lines = BoardLines(board_, qMax(1, TerminalWidth() - 1));
    Write(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    drawn_ = int(lines.size());
}

void LiveBoard::event(const LineEvent &event)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    Apply(board_, event);
    if (mode_ == Mode::Quiet && event.kind == LineEventKind::Failed)
        Write(prefixOf(event.port) + FailedText(event) + QLatin1Char('\n'));
    if (mode_ != Mode::Board || closed_)
        return;
    clear();
    draw();
}

void LiveBoard::message(const LineMessage &message)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    using Kind = LineMessage::Kind;
    const bool tellsState = message.kind == Kind::State || message.kind == Kind::Step;
    bool shown = true;
    if (mode_ == Mode::Board)
        shown = !tellsState;
    else if (mode_ == Mode::Quiet)
        shown = message.port.isEmpty() ? !tellsState : message.kind == Kind::Journal || message.kind == Kind::Record;
    if (!shown)
        return;
    // A journal line to copy stands on a line of its own, as it is.
    const QString line = message.kind == Kind::Record ? message.text : prefixOf(message.port) + message.text;
    if (mode_ == Mode::Board && !closed_)
        clear();
    Write(line + QLatin1Char('\n'));
    draw();
}

void LiveBoard::close()
{
    const std::lock_guard<std::mutex> guard(mutex_);
    closed_ = true;
}
