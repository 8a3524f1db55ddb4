#pragma once

#include "app/LogText.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QString>

// The log box (txtRev). It keeps the log's exact text, CR LF included, and shows it as plain
// text: only the view turns line breaks into lines and breaks lines into rows of the pane's
// width, in the window's own proportional font, after a space or "/" (LogRowBreaks.h). It
// paints just the rows in sight, from an index of line starts, so the log costs
// little beyond its text whatever its line structure, and the scroll bar counts real rows.
// Every change runs the change handler synchronously: a text beyond MaxLength characters is
// emptied whole, then the caret goes to the end and its row comes fully into view.
// The operator can scroll, select with the mouse or Select All, and copy; nothing can type.
// A frame in the highlight colour shows when the log has the keyboard focus.
// The log's text as it goes to the clipboard: every line break as LF.
QString TextForClipboard(const QString &logText);

class LogPane : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr qsizetype MaxLength = 65536000;

    explicit LogPane(QWidget *parent = nullptr);

    // The exact text, as set and appended (a copy: the log holds it as UTF-8).
    QString Text() const { return log_.text(); }
    // Its length in characters, as Text().size() counts them, without the copy.
    qsizetype TextLength() const { return log_.size(); }
    bool EndsWithLineBreak() const { return log_.endsWithLineBreak(); }
    // Replaces the whole text.
    void setText(const QString &text);
    // Adds the message at the end; costs time in proportion to the message.
    void AppendText(const QString &message);

    // The caret as a character index into Text().
    qsizetype SelStart() const { return selStart_; }
    void setSelStart(qsizetype position);

    // What the view shows: lines without their breaks, and rows of RowWidth() pixels.
    qsizetype LineCount() const { return log_.lineCount(); }
    QString ShownLine(qsizetype line) const { return log_.line(line); }
    qsizetype RowCount() const { return log_.rowCount(); }
    QString ShownRow(qsizetype row) const { return log_.rowText(row); }
    int RowWidth() const { return log_.width(); }
    // The first row in sight, and how many rows the pane shows whole.
    qsizetype FirstShownRow() const;
    int RowsPerPage() const;
    int RowHeight() const;

    // The operator's selection (mouse or Select All), as exact text, and where it starts.
    QString SelectedText() const;
    qsizetype SelectionStart() const;
    void Select(qsizetype from, qsizetype to);
    void SelectAll();
    // Brings the row of a character position into sight.
    void ScrollToPosition(qsizetype position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void Change();
    void UpdateGeometry();
    void UpdateScrollRange();
    void ScrollRowIntoView(qsizetype row);
    qsizetype PositionAt(QPoint point) const;
    void CopySelection() const;

    LogText log_;
    qsizetype selStart_ = 0;
    // The operator's selection, as byte offsets into the log: from anchor to end, either way
    // round; empty when equal.
    qsizetype selectionAnchor_ = 0;
    qsizetype selectionEnd_ = 0;
    // The font the rows were last counted for.
    QFont laidOutFont_;
};
