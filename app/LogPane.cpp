#include "app/LogPane.h"

#include "app/LogPaneAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <limits>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr int Margin = 3;
constexpr int FocusFrameWidth = 2;

// The allocator keeps freed pages for good: what a long log or a flood of replies took goes
// back to the system when the log is emptied.
void GiveFreedMemoryBack()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// The font's advances, each character measured once.
CharacterWidths WidthsOf(const QFontMetrics &metrics)
{
    CharacterWidths widths;
    int widest = metrics.maxWidth();
    for (int c = 0; c < 128; ++c) {
        widths.ascii[size_t(c)] = metrics.horizontalAdvance(QChar(c));
        widest = std::max(widest, widths.ascii[size_t(c)]);
    }
    auto measured = std::make_shared<QHash<char32_t, int>>();
    widths.other = [metrics, measured](char32_t codePoint) {
        const auto known = measured->constFind(codePoint);
        if (known != measured->constEnd())
            return *known;
        const int advance = metrics.horizontalAdvance(QString::fromUcs4(&codePoint, 1));
        measured->insert(codePoint, advance);
        return advance;
    };
    widths.widest = widest;
    return widths;
}

} // namespace

QString TextForClipboard(const QString &logText)
{
    // Other programs on this system expect LF alone; the log keeps what the writers wrote.
    QString text = logText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

LogPane::LogPane(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    static const bool accessible = [] {
        QAccessible::installFactory(LogPaneAccessibleFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    // Always there, so that its arrival never changes the width the rows are counted for.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    UpdateGeometry();
}

void LogPane::setText(const QString &text)
{
    const bool hadText = !log_.bytes().isEmpty();
    log_.clear();
    if (hadText)
        GiveFreedMemoryBack();
    selectionAnchor_ = selectionEnd_ = 0;
    // A text over the limit would be emptied at once by the change handler: it is never kept.
    if (text.size() <= MaxLength)
        log_.append(text);
    Change();
}

void LogPane::AppendText(const QString &message)
{
    // The change handler empties a text over the limit whole, the message that crossed it
    // included.
    if (TextLength() + message.size() > MaxLength) {
        setText(QString());
        return;
    }
    const qsizetype at = TextLength();
    log_.append(message);
    if (QAccessible::isActive() && !message.isEmpty()) {
        QAccessibleTextInsertEvent inserted(this, int(at), message);
        QAccessible::updateAccessibility(&inserted);
    }
    Change();
}

void LogPane::Change()
{
    setSelStart(TextLength());
}

void LogPane::setSelStart(qsizetype position)
{
    selStart_ = std::clamp<qsizetype>(position, 0, TextLength());
    UpdateScrollRange();
    ScrollRowIntoView(log_.rowOf(log_.byteOf(selStart_)));
    viewport()->update();
}

qsizetype LogPane::FirstShownRow() const
{
    return verticalScrollBar()->value();
}

int LogPane::RowHeight() const
{
    return std::max(1, fontMetrics().lineSpacing());
}

int LogPane::RowsPerPage() const
{
    return std::max(1, viewport()->height() / RowHeight());
}

void LogPane::UpdateGeometry()
{
    // A new width or font recounts every line; a new height only changes the page.
    const int width = viewport()->width() - 2 * Margin;
    if (width != log_.width() || laidOutFont_ != font()) {
        laidOutFont_ = font();
        log_.setLayout(width, WidthsOf(fontMetrics()));
    }
    UpdateScrollRange();
}

void LogPane::UpdateScrollRange()
{
    QScrollBar *bar = verticalScrollBar();
    const qsizetype last = std::max<qsizetype>(0, RowCount() - RowsPerPage());
    bar->setRange(0, int(std::min<qsizetype>(last, std::numeric_limits<int>::max())));
    bar->setPageStep(RowsPerPage());
}

void LogPane::ScrollRowIntoView(qsizetype row)
{
    QScrollBar *bar = verticalScrollBar();
    if (row < bar->value())
        bar->setValue(int(row));
    else if (row >= bar->value() + RowsPerPage())
        bar->setValue(int(row - RowsPerPage() + 1));
}

void LogPane::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateGeometry();
    ScrollRowIntoView(log_.rowOf(log_.byteOf(selStart_)));
}

void LogPane::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        UpdateGeometry();
}

void LogPane::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setFont(font());
    const QFontMetrics metrics = fontMetrics();
    const qsizetype selectionFrom = std::min(selectionAnchor_, selectionEnd_);
    const qsizetype selectionTo = std::max(selectionAnchor_, selectionEnd_);
    const QPalette &colours = palette();
    painter.setPen(colours.color(QPalette::Text));
    // Rows are drawn one by one, left to right: text from outside cannot carry its
    // direction beyond its own row.
    painter.setLayoutDirection(Qt::LeftToRight);
    int y = 0;
    for (qsizetype row = FirstShownRow(); row < RowCount() && y < viewport()->height(); ++row, y += RowHeight()) {
        const LogText::Row bytes = log_.row(row);
        const QString shown = log_.between(bytes.from, bytes.to);
        // The selection's ends within the row, as characters of the shown text.
        const auto within = [&](qsizetype byte) {
            const qsizetype clamped = std::clamp(byte, bytes.from, bytes.to);
            return log_.between(bytes.from, clamped).size();
        };
        const qsizetype from = within(selectionFrom);
        const qsizetype to = within(selectionTo);
        painter.drawText(Margin, y + metrics.ascent(), shown);
        if (from < to) {
            const int left = metrics.horizontalAdvance(shown.left(from));
            const QRect selected(Margin + left, y, metrics.horizontalAdvance(shown.mid(from, to - from)), RowHeight());
            painter.fillRect(selected, colours.color(QPalette::Highlight));
            painter.setPen(colours.color(QPalette::HighlightedText));
            painter.drawText(selected.left(), y + metrics.ascent(), shown.mid(from, to - from));
            painter.setPen(colours.color(QPalette::Text));
        }
    }
    // The keyboard is here: Ctrl+A, Ctrl+C and the arrows act on the log.
    if (hasFocus()) {
        QPen frame(colours.color(QPalette::Highlight), FocusFrameWidth);
        frame.setJoinStyle(Qt::MiterJoin);
        painter.setPen(frame);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(viewport()->rect().adjusted(1, 1, -1, -1));
    }
}

void LogPane::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void LogPane::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

qsizetype LogPane::PositionAt(QPoint point) const
{
    const qsizetype row = std::clamp<qsizetype>(FirstShownRow() + std::max(0, point.y()) / RowHeight(), 0,
                                                RowCount() - 1);
    const LogText::Row bytes = log_.row(row);
    const QString shown = log_.between(bytes.from, bytes.to);
    const QFontMetrics metrics = fontMetrics();
    // The boundary nearest the point, measured as the row is drawn; never inside a surrogate pair.
    qsizetype column = 0;
    int before = 0; // the advance up to column
    for (qsizetype next = 1; next <= shown.size(); ++next) {
        if (next < shown.size() && shown.at(next).isLowSurrogate())
            continue;
        const int after = metrics.horizontalAdvance(shown.left(next));
        if (point.x() - Margin < (before + after) / 2)
            break;
        column = next;
        before = after;
    }
    return bytes.from + shown.left(column).toUtf8().size();
}

void LogPane::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    selectionAnchor_ = selectionEnd_ = PositionAt(event->position().toPoint());
    viewport()->update();
}

void LogPane::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    // Dragging past an edge scrolls on.
    if (point.y() < 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (point.y() > viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    selectionEnd_ = PositionAt(point);
    viewport()->update();
}

void LogPane::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    // As other text views on X11 do: the selection can be pasted with the middle button.
    QClipboard *clipboard = QApplication::clipboard();
    if (selectionAnchor_ != selectionEnd_ && clipboard->supportsSelection())
        clipboard->setText(TextForClipboard(SelectedText()), QClipboard::Selection);
    event->accept();
}

QString LogPane::SelectedText() const
{
    return log_.between(std::min(selectionAnchor_, selectionEnd_), std::max(selectionAnchor_, selectionEnd_));
}

qsizetype LogPane::SelectionStart() const
{
    return log_.positionOf(std::min(selectionAnchor_, selectionEnd_));
}

void LogPane::Select(qsizetype from, qsizetype to)
{
    selectionAnchor_ = log_.byteOf(from);
    selectionEnd_ = log_.byteOf(to);
    viewport()->update();
}

void LogPane::SelectAll()
{
    Select(0, TextLength());
}

void LogPane::ScrollToPosition(qsizetype position)
{
    ScrollRowIntoView(log_.rowOf(log_.byteOf(position)));
}

void LogPane::CopySelection() const
{
    if (selectionAnchor_ != selectionEnd_)
        QApplication::clipboard()->setText(TextForClipboard(SelectedText()));
}

void LogPane::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        CopySelection();
    } else if (event == QKeySequence::SelectAll) {
        SelectAll();
    } else if (event == QKeySequence::MoveToStartOfDocument) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    } else if (event == QKeySequence::MoveToEndOfDocument) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    } else {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void LogPane::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copy = menu.addAction(tr("&Copy"), this, [this] { CopySelection(); });
    copy->setEnabled(selectionAnchor_ != selectionEnd_);
    menu.addAction(tr("Select &All"), this, [this] { SelectAll(); });
    menu.exec(event->globalPos());
}
