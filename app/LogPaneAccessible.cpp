/*
 * Presents the log pane to assistive tools as read-only multi-line text. LogPane installs the
 * factory, which gives this interface to LogPane widgets only. Every query reads the pane at the
 * time it is asked, so text, caret and selection follow each change. Offsets are character indexes
 * into the pane's exact text; selection requests go to the pane's Select and caret requests to
 * setSelStart.
 */
#include "app/LogPaneAccessible.h"

#include "app/LogPane.h"

#include <QAccessibleWidget>

#include <algorithm>

namespace {

// The log's exact text, read-only, with its caret and the operator's selection.
class LogPaneAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit LogPaneAccessible(LogPane *pane)
        : QAccessibleWidget(pane, QAccessible::EditableText)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Nothing can type in the pane, so it is marked read-only even though its role is
        // EditableText.
        state.readOnly = true;
        state.multiLine = true;
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return pane()->Text();
        return QAccessibleWidget::text(t);
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        const qsizetype from = pane()->SelectionStart();
        // The end comes from the selected text's length: a selection starting at 5 with 3
        // characters is reported as 5 to 8.
        const qsizetype to = from + pane()->SelectedText().size();
        // Only selection 0 exists; an empty selection or any other index is reported as 0 to 0.
        if (selectionIndex == 0 && from != to) {
            *startOffset = int(from);
            *endOffset = int(to);
        }
    }
    int selectionCount() const override { return pane()->SelectedText().isEmpty() ? 0 : 1; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    // Equal anchor and end is what the pane treats as no selection.
    void removeSelection(int) override { pane()->Select(0, 0); }
    void setSelection(int, int startOffset, int endOffset) override { pane()->Select(startOffset, endOffset); }
    int cursorPosition() const override { return int(pane()->SelStart()); }
    void setCursorPosition(int position) override { pane()->setSelStart(position); }
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = pane()->Text();
        const qsizetype from = std::clamp<qsizetype>(startOffset, 0, all.size());
        // Clamping makes a reversed or out-of-range request give a shorter or empty string; 3 to 1
        // gives empty.
        const qsizetype to = std::clamp<qsizetype>(endOffset, from, all.size());
        return all.mid(from, to - from);
    }
    int characterCount() const override { return int(pane()->TextLength()); }
    // No character geometry is offered: an empty rectangle here, and -1 for any point.
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int startIndex, int) override { pane()->ScrollToPosition(startIndex); }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    LogPane *pane() const { return static_cast<LogPane *>(widget()); }
};

} // namespace

QAccessibleInterface *LogPaneAccessibleFactory(const QString &className, QObject *object)
{
    // Any other class gets null, so Qt falls back to its default interface.
    if (className == QLatin1String("LogPane") && object && object->isWidgetType())
        return new LogPaneAccessible(static_cast<LogPane *>(object));
    return nullptr;
}
