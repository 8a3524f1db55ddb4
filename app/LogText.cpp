#include "app/LogText.h"

#include <algorithm>
#include <utility>

LogText::LogText()
{
    clear();
}

void LogText::clear()
{
    // Fresh containers: clearing in place would keep the room a long log took.
    text_ = QString();
    starts_ = std::deque<quint32>{0};
    checkpoints_ = std::vector<qsizetype>{0};
    rowsBeforeLast_ = 0;
}

void LogText::append(QStringView message)
{
    const qsizetype from = text_.size();
    text_ += message;
    for (qsizetype i = from; i < text_.size(); ++i) {
        const QChar c = text_.at(i);
        if (c == QLatin1Char('\r')) {
            startLine(i + 1);
        } else if (c == QLatin1Char('\n')) {
            // The LF of a CR LF joins the break the CR began.
            if (i > 0 && text_.at(i - 1) == QLatin1Char('\r') && lineStart(lineCount() - 1) == i)
                starts_.back() = quint32(i + 1);
            else
                startLine(i + 1);
        }
    }
}

void LogText::startLine(qsizetype start)
{
    // The line before ends at the one-character break just before start; the text may
    // already hold more than that.
    const qsizetype from = lineStart(lineCount() - 1);
    rowsBeforeLast_ += RowsOfText(QStringView(text_).mid(from, start - 1 - from));
    starts_.push_back(quint32(start));
    if ((lineCount() - 1) % LinesPerCheckpoint == 0)
        checkpoints_.push_back(rowsBeforeLast_);
}

qsizetype LogText::lineEnd(qsizetype index) const
{
    if (index == lineCount() - 1)
        return text_.size();
    const qsizetype next = lineStart(index + 1);
    const bool crLf = next - 2 >= lineStart(index) && text_.at(next - 1) == QLatin1Char('\n')
        && text_.at(next - 2) == QLatin1Char('\r');
    return next - (crLf ? 2 : 1);
}

QStringView LogText::line(qsizetype index) const
{
    const qsizetype start = lineStart(index);
    return QStringView(text_).mid(start, lineEnd(index) - start);
}

qsizetype LogText::lineOf(qsizetype position) const
{
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), quint32(std::max<qsizetype>(position, 0)));
    return std::max<qsizetype>(0, qsizetype(after - starts_.begin()) - 1);
}

void LogText::setColumns(int columns)
{
    columns = std::max(columns, 1);
    if (columns == columns_)
        return;
    columns_ = columns;
    recountRows();
}

void LogText::recountRows()
{
    checkpoints_ = std::vector<qsizetype>{0};
    qsizetype rows = 0;
    for (qsizetype index = 0; index + 1 < lineCount(); ++index) {
        rows += rowsOf(index);
        if ((index + 1) % LinesPerCheckpoint == 0)
            checkpoints_.push_back(rows);
    }
    rowsBeforeLast_ = rows;
}

namespace {

struct CodePointRange {
    char32_t first;
    char32_t last;
};

// East Asian wide and full-width characters, and the emoji and symbol blocks that fonts draw
// wide. Counting a narrow one as wide only ends its row early; the reverse would overrun.
constexpr CodePointRange wideRanges[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23F3},   {0x25FD, 0x25FE},
    {0x2600, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B55},   {0x2E80, 0x303E},   {0x3041, 0x33FF},
    {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},
    {0x16FE0, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F000, 0x1F2FF}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF},
    {0x1F7E0, 0x1F7FF}, {0x1F900, 0x1FAFF}, {0x20000, 0x3FFFD},
};

// The code point at position i and how many UTF-16 units it takes.
std::pair<char32_t, qsizetype> CodePointAt(QStringView text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text.at(i + 1)), 2};
    return {c.unicode(), 1};
}

} // namespace

int LogText::CellWidth(char32_t codePoint)
{
    // No mark and no wide character comes before the combining marks: most of a log is here.
    if (codePoint < 0x300)
        return 1;
    const QChar::Category category = QChar::category(codePoint);
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing || codePoint == 0x200B)
        return 0;
    for (const CodePointRange &range : wideRanges) {
        if (codePoint >= range.first && codePoint <= range.last)
            return 2;
    }
    return 1;
}

qsizetype LogText::FullRowEnd(QStringView line, qsizetype from) const
{
    qsizetype cells = 0;
    qsizetype end = from;
    while (end < line.size()) {
        const auto [codePoint, units] = CodePointAt(line, end);
        const int width = CellWidth(codePoint);
        // A row shows at least one character, however narrow the pane.
        if (cells + width > columns_ && end > from)
            break;
        cells += width;
        end += units;
    }
    return end;
}

qsizetype LogText::RowEnd(QStringView line, qsizetype from) const
{
    if (line.size() > WordWrapLimit)
        return std::min(from + columns_, line.size());
    const qsizetype full = FullRowEnd(line, from);
    if (line.size() <= full)
        return line.size();
    if (line.at(full) == QLatin1Char(' '))
        return full;
    for (qsizetype end = full; end > from + 1; --end) {
        if (line.at(end - 1) == QLatin1Char(' '))
            return end;
    }
    return full;
}

qsizetype LogText::RowsOfText(QStringView line) const
{
    // Every character takes at most two cells.
    if (2 * line.size() <= columns_)
        return 1;
    if (line.size() > WordWrapLimit)
        return (line.size() + columns_ - 1) / columns_;
    qsizetype rows = 0;
    for (qsizetype at = 0; at < line.size(); at = RowEnd(line, at))
        ++rows;
    return rows;
}

qsizetype LogText::rowsOf(qsizetype index) const
{
    return RowsOfText(line(index));
}

LogText::RowStart LogText::StartWithin(qsizetype index, qsizetype rowInLine) const
{
    const QStringView shown = line(index);
    qsizetype at = 0;
    if (shown.size() > WordWrapLimit) {
        at = std::min(rowInLine * columns_, shown.size());
    } else {
        for (qsizetype r = 0; r < rowInLine && at < shown.size(); ++r)
            at = RowEnd(shown, at);
    }
    return {index, at, RowEnd(shown, at) - at};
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

LogText::RowStart LogText::rowStart(qsizetype row) const
{
    row = std::clamp<qsizetype>(row, 0, rowCount() - 1);
    if (row >= rowsBeforeLast_)
        return StartWithin(lineCount() - 1, row - rowsBeforeLast_);
    const auto after = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), row);
    const qsizetype checkpoint = qsizetype(after - checkpoints_.begin()) - 1;
    qsizetype index = checkpoint * LinesPerCheckpoint;
    qsizetype rows = checkpoints_[size_t(checkpoint)];
    while (rows + rowsOf(index) <= row) {
        rows += rowsOf(index);
        ++index;
    }
    return StartWithin(index, row - rows);
}

qsizetype LogText::rowOf(qsizetype position) const
{
    const qsizetype index = lineOf(position);
    const qsizetype offset = std::max<qsizetype>(0, position - lineStart(index));
    const QStringView shown = line(index);
    if (shown.size() > WordWrapLimit)
        return rowsBefore(index) + std::min(offset / columns_, RowsOfText(shown) - 1);
    qsizetype within = 0;
    for (qsizetype at = 0, end = RowEnd(shown, 0); offset >= end && end < shown.size(); at = end, end = RowEnd(shown, at))
        ++within;
    return rowsBefore(index) + within;
}

QStringView LogText::row(qsizetype row) const
{
    const RowStart start = rowStart(row);
    return line(start.line).mid(start.column, start.length);
}
