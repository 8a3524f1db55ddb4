/*
 * Keeps the log as UTF-8 bytes with a start offset for each line. It tracks the rows before the
 * growing last line, and a row total at every 64th line. append scans only the new bytes, and
 * startLine adds each finished line's rows, so checkpoints_ grows in step with starts_. setLayout
 * recounts every finished line. row and rowsBefore start from the nearest checkpoint and measure
 * at most 63 lines.
 */
#include "app/LogText.h"

#include <algorithm>

namespace {

// Until setLayout is called, every character is 8 pixels wide.
CharacterWidths EvenWidths(int width)
{
    CharacterWidths widths;
    widths.ascii.fill(width);
    widths.other = [width](char32_t) { return width; };
    widths.widest = width;
    return widths;
}

// UTF-16 units of a stretch of valid UTF-8: one a character, two for one beyond the BMP.
qsizetype Utf16Units(QByteArrayView bytes)
{
    qsizetype units = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        units += (byte & 0xC0) != 0x80 ? 1 : 0;
        // Each byte that is not a continuation counts once, and a four-byte lead counts again for
        // its surrogate pair: "a😀" (61 F0 9F 98 80) is 3 units.
        units += byte >= 0xF0 ? 1 : 0;
    }
    return units;
}

} // namespace

LogText::LogText()
    : widths_(EvenWidths(8))
{
    clear();
}

void LogText::clear()
{
    // Fresh containers: clearing in place would keep the room a long log took.
    bytes_ = QByteArray();
    size_ = 0;
    ascii_ = true;
    starts_ = std::deque<quint32>{0};
    checkpoints_ = std::vector<qsizetype>{0};
    rowsBeforeLast_ = 0;
}

QString LogText::between(qsizetype fromByte, qsizetype toByte) const
{
    return QString::fromUtf8(QByteArrayView(bytes_).sliced(fromByte, toByte - fromByte));
}

void LogText::append(QStringView message)
{
    const qsizetype from = bytes_.size();
    bytes_ += message.toUtf8();
    size_ += message.size();
    // Only the appended bytes are scanned. Looking at bytes_.at(i - 1) still joins a CR that ended
    // the previous append with an LF that starts this one. For "a\r\nb", the CR starts a line at
    // byte 2, and the LF moves that start to 3.
    for (qsizetype i = from; i < bytes_.size(); ++i) {
        const char c = bytes_.at(i);
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii_ = false;
        } else if (c == '\r') {
            startLine(i + 1);
        } else if (c == '\n') {
            // The LF of a CR LF joins the break the CR began.
            if (i > 0 && bytes_.at(i - 1) == '\r' && lineStart(lineCount() - 1) == i)
                starts_.back() = quint32(i + 1);
            else
                startLine(i + 1);
        }
    }
}

qsizetype LogText::byteOf(qsizetype position) const
{
    position = std::clamp<qsizetype>(position, 0, size_);
    if (ascii_ || position == size_)
        return ascii_ ? position : bytes_.size();
    // Walks from the start, adding 2 units for each code point above 0xFFFF. A position between
    // the two units of a pair therefore lands after the whole character.
    qsizetype units = 0;
    qsizetype at = 0;
    while (at < bytes_.size() && units < position) {
        const Utf8Character c = Utf8At(bytes_, at);
        units += c.codePoint > 0xFFFF ? 2 : 1;
        at += c.bytes;
    }
    return at;
}

qsizetype LogText::positionOf(qsizetype byte) const
{
    byte = std::clamp<qsizetype>(byte, 0, bytes_.size());
    if (ascii_)
        return byte;
    return byte == bytes_.size() ? size_ : Utf16Units(QByteArrayView(bytes_).first(byte));
}

void LogText::startLine(qsizetype start)
{
    // The line before ends at the one-byte break just before start; the text may already
    // hold more than that.
    const qsizetype from = lineStart(lineCount() - 1);
    // The length start - 1 - from leaves out the CR or LF. A CR LF's LF is never counted, because
    // it only moves the start that the CR added.
    rowsBeforeLast_ += RowsOfText(QByteArrayView(bytes_).sliced(from, start - 1 - from));
    starts_.push_back(quint32(start));
    if ((lineCount() - 1) % LinesPerCheckpoint == 0)
        checkpoints_.push_back(rowsBeforeLast_);
}

qsizetype LogText::lineEnd(qsizetype index) const
{
    if (index == lineCount() - 1)
        return bytes_.size();
    const qsizetype next = lineStart(index + 1);
    // The bound keeps the CR test inside this line and its break. An empty line ended by a lone LF
    // must not read the byte before its own start.
    const bool crLf =
        next - 2 >= lineStart(index) && bytes_.at(next - 1) == '\n' && bytes_.at(next - 2) == '\r';
    return next - (crLf ? 2 : 1);
}

QByteArrayView LogText::lineBytes(qsizetype index) const
{
    const qsizetype start = lineStart(index);
    return QByteArrayView(bytes_).sliced(start, lineEnd(index) - start);
}

qsizetype LogText::lineOf(qsizetype byte) const
{
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), quint32(std::max<qsizetype>(byte, 0)));
    return std::max<qsizetype>(0, qsizetype(after - starts_.begin()) - 1);
}

void LogText::setLayout(int width, const CharacterWidths &widths)
{
    width_ = std::max(width, 1);
    widths_ = widths;
    // Both floors keep bytesPerRow from dividing by zero.
    widths_.widest = std::max(widths_.widest, 1);
    recountRows();
}

void LogText::recountRows()
{
    checkpoints_ = std::vector<qsizetype>{0};
    qsizetype rows = 0;
    // Every line but the last is summed; rowCount measures the growing last line on each call.
    for (qsizetype index = 0; index + 1 < lineCount(); ++index) {
        rows += rowsOf(index);
        if ((index + 1) % LinesPerCheckpoint == 0)
            checkpoints_.push_back(rows);
    }
    rowsBeforeLast_ = rows;
}

qsizetype LogText::bytesPerRow() const
{
    // Four at least, so that every row starts at a character of its own.
    return std::max<qsizetype>(4, width_ / widths_.widest);
}

qsizetype LogText::LongLineRowStart(QByteArrayView line, qsizetype rowInLine) const
{
    // A nominal start inside a character moves forward to the next lead byte, so the split
    // character stays in the row before.
    qsizetype at = std::min(rowInLine * bytesPerRow(), line.size());
    while (at < line.size() && !StartsUtf8Character(line[at]))
        ++at;
    return at;
}

qsizetype LogText::RowsOfText(QByteArrayView line) const
{
    // When even the widest glyph for every byte fits, nothing is measured: 80 bytes at 8 pixels
    // fit 640.
    if (line.size() * widths_.widest <= width_)
        return 1;
    if (line.size() > WordWrapLimit) {
        const qsizetype rows = (line.size() + bytesPerRow() - 1) / bytesPerRow();
        // Moving the last start forward can push it to the end of the line. With 4 bytes a row and
        // 2001 bytes, row 500 starts at byte 2000; if that byte continues a character, the start
        // becomes 2001 and there are 500 rows.
        return LongLineRowStart(line, rows - 1) < line.size() ? rows : rows - 1;
    }
    return RowsOfLine(line, width_, widths_);
}

qsizetype LogText::rowsOf(qsizetype index) const
{
    return RowsOfText(lineBytes(index));
}

LogText::Row LogText::RowWithin(qsizetype index, qsizetype rowInLine) const
{
    const QByteArrayView shown = lineBytes(index);
    const qsizetype start = lineStart(index);
    if (shown.size() > WordWrapLimit) {
        const qsizetype from = LongLineRowStart(shown, rowInLine);
        return {index, start + from, start + LongLineRowStart(shown, rowInLine + 1)};
    }
    qsizetype at = 0;
    // Breaks are found again from the line's start each time, over at most WordWrapLimit bytes.
    for (qsizetype r = 0; r < rowInLine && at < shown.size(); ++r)
        at = RowEnd(shown, at, width_, widths_);
    return {index, start + at, start + RowEnd(shown, at, width_, widths_)};
}

qsizetype LogText::rowsBefore(qsizetype index) const
{
    if (index == lineCount() - 1)
        return rowsBeforeLast_;
    qsizetype at = (index / LinesPerCheckpoint) * LinesPerCheckpoint;
    qsizetype rows = checkpoints_[size_t(index / LinesPerCheckpoint)];
    for (; at < index; ++at)
        rows += rowsOf(at);
    return rows;
}

LogText::Row LogText::row(qsizetype index) const
{
    index = std::clamp<qsizetype>(index, 0, rowCount() - 1);
    if (index >= rowsBeforeLast_)
        return RowWithin(lineCount() - 1, index - rowsBeforeLast_);
    // Each line takes at least one row, so the checkpoints rise strictly. The last one not above
    // the index marks the group of lines to walk.
    const auto after = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), index);
    const qsizetype checkpoint = qsizetype(after - checkpoints_.begin()) - 1;
    qsizetype lineIndex = checkpoint * LinesPerCheckpoint;
    qsizetype rows = checkpoints_[size_t(checkpoint)];
    while (rows + rowsOf(lineIndex) <= index) {
        rows += rowsOf(lineIndex);
        ++lineIndex;
    }
    return RowWithin(lineIndex, index - rows);
}

QString LogText::rowText(qsizetype index) const
{
    const Row shown = row(index);
    return between(shown.from, shown.to);
}

qsizetype LogText::rowOf(qsizetype byte) const
{
    const qsizetype index = lineOf(byte);
    const QByteArrayView shown = lineBytes(index);
    const qsizetype offset = std::clamp<qsizetype>(byte - lineStart(index), 0, shown.size());
    const qsizetype rows = RowsOfText(shown);
    if (shown.size() > WordWrapLimit)
        return rowsBefore(index) + std::min(offset / bytesPerRow(), rows - 1);
    qsizetype within = 0;
    // A byte at a row's end belongs to the next row. The end < size test keeps an offset at the
    // line's end in its last row.
    for (qsizetype end = RowEnd(shown, 0, width_, widths_); offset >= end && end < shown.size();
         end = RowEnd(shown, end, width_, widths_))
        ++within;
    return rowsBefore(index) + within;
}
