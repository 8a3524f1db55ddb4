/*
 * Splits a byte stream into frames. Each frame has a fixed lead-in, an uppercase command word of
 * up to nine letters, a separator, and as many payload bytes as PayloadLengthOf gives (none for an
 * unknown word). feed buffers across calls, so the next read completes a frame split between
 * reads. takeFrame looks only at a buffer that starts with a lead-in, and reports a frame, a need
 * for more bytes, or garbage.
 */
#include "FrameParser.h"

#include "ConverterState.h"

namespace {

// CR LF, eight '%', then LF CR LF (not CR LF).
const QByteArray LeadIn = QByteArray::fromHex("0d0a25252525252525250a0d0a");
const QByteArray Separator = QByteArray::fromHex("0d0a20");
constexpr qsizetype LongestWord = 9;

bool IsWordLetter(char c)
{
    return c >= 'A' && c <= 'Z';
}

// How many bytes at the end of `bytes` could be the start of a lead-in.
qsizetype LeadInPrefixAtEnd(const QByteArray &bytes)
{
    // Tries the longest candidate first, up to one byte short of the lead-in, since indexOf would
    // already have found a whole one.
    for (qsizetype n = qMin(bytes.size(), LeadIn.size() - 1); n > 0; --n) {
        if (bytes.endsWith(LeadIn.left(n)))
            return n;
    }
    return 0;
}

} // namespace

QList<ReceivedFrame> FrameParser::feed(const QByteArray &bytes)
{
    pending_ += bytes;
    QList<ReceivedFrame> frames;
    for (;;) {
        const qsizetype start = pending_.indexOf(LeadIn);
        if (start < 0) {
            // Everything before a possible partial lead-in is noise and dropped, so the buffer
            // does not grow on a stream without frames.
            pending_ = pending_.right(LeadInPrefixAtEnd(pending_));
            break;
        }
        // Noise before the lead-in is discarded so takeFrame can read from offset 0.
        pending_.remove(0, start);
        ReceivedFrame frame;
        qsizetype consumed = 0;
        const Step step = takeFrame(frame, consumed);
        if (step == Step::NeedMore)
            break;
        if (step == Step::Garbage) {
            // Not a frame after all: look for the next lead-in after this one's first byte.
            pending_.remove(0, 1);
            continue;
        }
        frames.append(frame);
        pending_.remove(0, consumed);
    }
    return frames;
}

FrameParser::Step FrameParser::takeFrame(ReceivedFrame &frame, qsizetype &consumed) const
{
    qsizetype at = LeadIn.size();
    // Stops at a non-letter, at the buffer's end, or after nine letters; a tenth letter then fails
    // the separator check as garbage.
    while (at < pending_.size() && IsWordLetter(pending_.at(at)) && at - LeadIn.size() < LongestWord)
        ++at;
    const qsizetype wordLength = at - LeadIn.size();
    // The buffer ends inside or right after the word, so it waits for the next byte before
    // judging.
    if (at == pending_.size())
        return Step::NeedMore;
    if (wordLength == 0 || pending_.at(at) != Separator.at(0))
        return Step::Garbage;
    // At the buffer's end mid returns fewer bytes: a matching prefix waits for more, and a
    // mismatch is garbage.
    const QByteArray separator = pending_.mid(at, Separator.size());
    if (!Separator.startsWith(separator))
        return Step::Garbage;
    if (separator.size() < Separator.size())
        return Step::NeedMore;

    frame.command = pending_.mid(LeadIn.size(), wordLength);
    const std::optional<int> payloadLength = PayloadLengthOf(frame.command);
    // An unknown word still forms a frame, with an empty payload, and is flagged so the caller can
    // log it as unknown.
    frame.known = payloadLength.has_value();
    const qsizetype payloadStart = at + Separator.size();
    const qsizetype end = payloadStart + payloadLength.value_or(0);
    // The whole payload must be present before the frame is returned; its bytes are taken as they
    // are, even if they look like a lead-in.
    if (pending_.size() < end)
        return Step::NeedMore;
    frame.payload = pending_.mid(payloadStart, end - payloadStart);
    consumed = end;
    return Step::Frame;
}
