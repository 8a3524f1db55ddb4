#include "app/LogPane.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// A converter may send text without line breaks; one block of millions of characters would
// make every append re-lay out the whole block. The view breaks lines this long.
constexpr qsizetype LongestShownLine = 2000;

} // namespace

LogPane::LogPane(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void LogPane::setText(const QString &text)
{
    text_ = text;
    document()->clear();
    lastWasCarriageReturn_ = false;
    shownLineLength_ = 0;
    if (text_.size() <= MaxLength)
        ShowAppended(text);
    Change();
}

void LogPane::AppendText(const QString &message)
{
    text_ += message;
    // A text over the limit is emptied at once by the change handler; showing it first
    // would only cost time.
    if (text_.size() <= MaxLength)
        ShowAppended(message);
    Change();
}

void LogPane::setSelStart(qsizetype position)
{
    selStart_ = qBound(qsizetype(0), position, text_.size());
    QTextCursor cursor = textCursor();
    if (selStart_ == text_.size())
        cursor.movePosition(QTextCursor::End);
    else
        cursor.movePosition(QTextCursor::Start);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void LogPane::Change()
{
    if (text_.size() > MaxLength)
        setText(QString()); // runs this handler once more, nested
    setSelStart(text_.size());
}

void LogPane::ShowAppended(const QString &message)
{
    if (message.isEmpty())
        return;
    QString shown;
    shown.reserve(message.size() + message.size() / LongestShownLine + 1);
    for (const QChar c : message) {
        if (c == QLatin1Char('\n')) {
            if (!lastWasCarriageReturn_)
                shown += QLatin1Char('\n');
            lastWasCarriageReturn_ = false;
            shownLineLength_ = 0;
            continue;
        }
        lastWasCarriageReturn_ = (c == QLatin1Char('\r'));
        if (lastWasCarriageReturn_) {
            shown += QLatin1Char('\n');
            shownLineLength_ = 0;
            continue;
        }
        if (shownLineLength_ == LongestShownLine) {
            shown += QLatin1Char('\n');
            shownLineLength_ = 0;
        }
        shown += c;
        ++shownLineLength_;
    }
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(shown);
}
