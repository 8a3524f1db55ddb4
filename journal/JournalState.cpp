/*
 * Keeps the state that both kinds of journal share (the last error text, whether a stop request
 * ended a wait, and the count of unrecorded outcomes), guarded by mutex_. It also turns failures
 * into "journal <name>: ..." texts and returns false for them. Reading is built on the derived
 * class's update(), with a decision that records nothing.
 */
#include "journal/JournalState.h"

#include "serial/Printable.h"

JournalState::JournalState(StopRequests stop, Notice notice)
    : stop_(std::move(stop))
    , notice_(std::move(notice))
{
}

QString JournalState::errorText() const
{
    const std::lock_guard<std::mutex> guard(mutex_);
    return error_;
}

bool JournalState::interrupted() const
{
    const std::lock_guard<std::mutex> guard(mutex_);
    return interrupted_;
}

int JournalState::unrecordedCount() const
{
    const std::lock_guard<std::mutex> guard(mutex_);
    return unrecorded_;
}

int JournalState::stopCount() const
{
    return stop_.made();
}

void JournalState::tell(JournalNotice::Kind kind, const QString &text) const
{
    if (notice_)
        notice_({kind, text});
}

// Takes no lock itself, so the caller already holds mutex_, as every use of error_ requires.
bool JournalState::fail(const QString &what)
{
    error_ = QStringLiteral("journal %1: %2").arg(Printable(shownName()), what);
    return false;
}

bool JournalState::waitEnded(const QString &what)
{
    interrupted_ = true;
    // When the stop requests give no text callback, the reason after the colon is left empty.
    return fail(QStringLiteral("the wait for %1 was ended: %2").arg(what, stop_.text ? stop_.text() : QString()));
}

QString JournalState::UnrecordedText(int count)
{
    return QStringLiteral("%1 outcome%2 not recorded in it, see stderr").arg(count).arg(count == 1 ? "" : "s");
}

bool JournalState::read(JournalContents &into)
{
    return update([&into](const JournalContents &contents) {
        into = contents;
        return QByteArray();
    });
}
