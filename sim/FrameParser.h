#pragma once

#include <QByteArray>
#include <QList>

// A command as it came off the line: lead-in, command word, separator, payload. `known` is
// false for a well-formed word the converter does not know (its payload is then empty).
struct ReceivedFrame
{
    QByteArray command;
    QByteArray payload;
    bool known = true;
};

// Cuts the incoming byte stream into frames. Bytes may arrive in any pieces; anything that
// is not a frame is skipped up to the next lead-in.
class FrameParser
{
public:
    QList<ReceivedFrame> feed(const QByteArray &bytes);
    void reset() { pending_.clear(); }
    // Bytes held back because they may begin a frame.
    qsizetype pendingSize() const { return pending_.size(); }

private:
    enum class Step { Frame, NeedMore, Garbage };
    Step takeFrame(ReceivedFrame &frame, qsizetype &consumed) const;

    QByteArray pending_;
};
