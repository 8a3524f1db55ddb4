#pragma once

#include "app/LogRowBreaks.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <deque>
#include <vector>

// The log's exact text and where its lines start, kept as the text grows at its end. The text
// is held as UTF-8, a byte a character for the ASCII most of a log is, and the index as four
// bytes a line: a log at its limit takes little more than its characters. A line ends at
// CR LF, a lone CR or a lone LF; the break belongs to no line. The view shows the lines in
// rows of a width in pixels (LogRowBreaks.h); a line longer than WordWrapLimit bytes is cut
// every few bytes instead, so that no append or lookup scans more than this. The row of every
// line is found without laying any of them out. Positions are UTF-16 indexes into text()
// where they say so, else byte offsets. No widgets.
class LogText
{
public:
    // A row of the view: its line, and its bytes in the text.
    struct Row {
        qsizetype line = 0;
        qsizetype from = 0;
        qsizetype to = 0;
    };

    static constexpr qsizetype WordWrapLimit = 2000;

    LogText();

    // The text, decoded: a copy, for the rare reader.
    QString text() const { return QString::fromUtf8(bytes_); }
    const QByteArray &bytes() const { return bytes_; }
    // Characters in the text, as UTF-16 counts them.
    qsizetype size() const { return size_; }
    bool endsWithLineBreak() const { return !bytes_.isEmpty() && (bytes_.back() == '\r' || bytes_.back() == '\n'); }
    QString between(qsizetype fromByte, qsizetype toByte) const;
    void clear();
    void append(QStringView message);

    // UTF-16 positions and byte offsets, either way; at once while the text is ASCII.
    qsizetype byteOf(qsizetype position) const;
    qsizetype positionOf(qsizetype byte) const;

    // Lines: always at least one (the empty text is one empty line).
    qsizetype lineCount() const { return qsizetype(starts_.size()); }
    qsizetype lineStart(qsizetype index) const { return qsizetype(starts_[size_t(index)]); }
    qsizetype lineEnd(qsizetype index) const;
    QString line(qsizetype index) const { return between(lineStart(index), lineEnd(index)); }
    // The line that holds a byte (bytes of a break count for the line before it).
    qsizetype lineOf(qsizetype byte) const;

    // Rows `width` pixels wide; every line takes at least one. Changing the layout recounts
    // every line once.
    void setLayout(int width, const CharacterWidths &widths);
    int width() const { return width_; }
    qsizetype rowCount() const { return rowsBeforeLast_ + rowsOf(lineCount() - 1); }
    Row row(qsizetype index) const;
    QString rowText(qsizetype index) const;
    qsizetype rowOf(qsizetype byte) const;

private:
    static constexpr qsizetype LinesPerCheckpoint = 64;

    QByteArrayView lineBytes(qsizetype index) const;
    // Long lines: bytes a row, each a character at most as wide as the widest.
    qsizetype bytesPerRow() const;
    qsizetype LongLineRowStart(QByteArrayView line, qsizetype rowInLine) const;
    qsizetype RowsOfText(QByteArrayView line) const;
    qsizetype rowsOf(qsizetype index) const;
    qsizetype rowsBefore(qsizetype index) const;
    Row RowWithin(qsizetype index, qsizetype rowInLine) const;
    void startLine(qsizetype start);
    void recountRows();

    QByteArray bytes_;
    qsizetype size_ = 0;
    bool ascii_ = true;
    // 32 bits hold every byte offset up to the log's limit (three bytes a character at most);
    // a deque grows without copying or keeping twice the room it needs.
    std::deque<quint32> starts_;
    // Rows before line k * LinesPerCheckpoint.
    std::vector<qsizetype> checkpoints_;
    qsizetype rowsBeforeLast_ = 0;
    int width_ = 640;
    CharacterWidths widths_;
};
