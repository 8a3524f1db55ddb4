#include "ctl/shell/LiveBoard.h"

#include "ctl/shell/StandardOutput.h"

#include <unistd.h>

namespace {

void Write(const QString &text)
{
    WriteWhole(STDERR_FILENO, text.toLocal8Bit());
}

} // namespace

LiveBoard::LiveBoard(QStringList ports, QStringList sequenceKeys, bool quiet)
    : ports_(std::move(ports))
    , quiet_(quiet)
{
    for (qsizetype i = 0; i < ports_.size(); ++i) {
        states_ << QStringLiteral("starting");
        lastMessages_ << QString();
    }
    totals_.keys = std::move(sequenceKeys);
    for (qsizetype i = 0; i < totals_.keys.size(); ++i)
        totals_.values << QString();
}

LiveBoard::~LiveBoard()
{
    close();
}

void LiveBoard::clear()
{
    // Up to the board's first line, then erase to the end of the screen.
    if (drawn_ > 0)
        Write(QStringLiteral("\x1b[%1A\r\x1b[J").arg(drawn_));
    drawn_ = 0;
}

void LiveBoard::draw()
{
    if (quiet_ || closed_)
        return;
    const QStringList lines = BoardLines(ports_, states_, totals_);
    Write(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    drawn_ = int(lines.size());
}

void LiveBoard::message(const QString &prefix, const QString &text)
{
    const std::lock_guard<std::mutex> guard(mutex_);
    const qsizetype port = prefix.isEmpty() ? -1 : ports_.indexOf(prefix.chopped(2));
    if (text.contains(QLatin1String("waiting for the database")))
        totals_.waitingForDatabase = true;
    if (text.contains(QLatin1String("the database is back")))
        totals_.waitingForDatabase = false;
    const std::optional<PortState> state = port < 0 ? std::nullopt : PortStateOf(text, lastMessages_[port]);
    if (state) {
        states_[port] = state->text;
        for (qsizetype i = 0; i < state->values.size() && i < totals_.values.size(); ++i)
            totals_.values[i] = state->values[i];
        if (state->outcome == PortState::Outcome::Done)
            ++totals_.done;
        else if (state->outcome == PortState::Outcome::Failed)
            ++totals_.failed;
        lastMessages_[port].clear();
        if (quiet_ && state->outcome == PortState::Outcome::Failed)
            Write(prefix + state->text + QLatin1Char('\n'));
        if (quiet_ || closed_)
            return;
        clear();
        draw();
        return;
    }
    if (port >= 0)
        lastMessages_[port] = text;
    // Quiet, a port says only its failures and what its journal could not hold.
    if (quiet_ && port >= 0 && !text.contains(QLatin1String("journal")))
        return;
    if (!quiet_ && !closed_)
        clear();
    Write(prefix + text + QLatin1Char('\n'));
    draw();
}

void LiveBoard::close()
{
    const std::lock_guard<std::mutex> guard(mutex_);
    closed_ = true;
}
