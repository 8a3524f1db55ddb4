#pragma once

#include <QString>
#include <QStringView>

#include <deque>
#include <vector>

// The log's exact text and where its lines start, kept as the text grows at its end. A line
// ends at CR LF, a lone CR or a lone LF; the break belongs to no line. The view shows the
// lines in rows of at most a fixed number of columns (a wide character takes two), broken after a space where one is in
// reach; a line longer than WordWrapLimit breaks at the width alone. So a line of any length
// costs little: the index holds four bytes a line, and the row of every line is found
// without laying any of them out. No widgets.
class LogText
{
public:
    // Where a row of the view begins: its line, and the character within the line.
    struct RowStart {
        qsizetype line = 0;
        qsizetype column = 0;
        qsizetype length = 0; // characters the row shows
    };

    // Longer lines break at the width alone, so that no append or lookup scans more than this.
    static constexpr qsizetype WordWrapLimit = 2000;

    LogText();

    const QString &text() const { return text_; }
    void clear();
    void append(QStringView message);

    // Lines: always at least one (the empty text is one empty line).
    qsizetype lineCount() const { return qsizetype(starts_.size()); }
    // A line's characters, without its break.
    QStringView line(qsizetype index) const;
    qsizetype lineStart(qsizetype index) const { return qsizetype(starts_[size_t(index)]); }
    // The line that holds the character at position (positions inside a break count for the
    // line before it; the end of the text for the last line).
    qsizetype lineOf(qsizetype position) const;

    // Rows of `columns` characters; every line takes at least one. Changing the width
    // recounts every line once.
    void setColumns(int columns);
    int columns() const { return columns_; }
    qsizetype rowCount() const { return rowsBeforeLast_ + rowsOf(lineCount() - 1); }
    RowStart rowStart(qsizetype row) const;
    qsizetype rowOf(qsizetype position) const;
    // The characters a row shows.
    QStringView row(qsizetype row) const;

    // Columns a character takes in the view's fixed-pitch grid: 2 for wide (CJK, emoji), 0 for
    // combining marks, else 1. Lines up to WordWrapLimit break by these widths; longer ones
    // break every `columns` characters.
    static int CellWidth(char32_t codePoint);

private:
    static constexpr qsizetype LinesPerCheckpoint = 64;

    qsizetype lineEnd(qsizetype index) const;
    qsizetype FullRowEnd(QStringView line, qsizetype from) const;
    qsizetype RowEnd(QStringView line, qsizetype from) const;
    qsizetype RowsOfText(QStringView line) const;
    RowStart StartWithin(qsizetype index, qsizetype rowInLine) const;
    qsizetype rowsOf(qsizetype index) const;
    qsizetype rowsBefore(qsizetype index) const;
    void startLine(qsizetype start);
    void recountRows();

    QString text_;
    // 32 bits hold every position up to the log's limit; a deque grows without copying or
    // keeping twice the room it needs.
    std::deque<quint32> starts_;
    // Rows before line k * LinesPerCheckpoint.
    std::vector<qsizetype> checkpoints_;
    qsizetype rowsBeforeLast_ = 0;
    int columns_ = 80;
};
