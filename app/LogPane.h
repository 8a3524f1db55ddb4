#pragma once

#include <QPlainTextEdit>
#include <QString>

// The log box (txtRev). It keeps the log's exact text itself, CR LF included, and shows it in
// a read-only plain-text view; only the view turns line breaks into lines and breaks very
// long lines. Every change runs the change handler synchronously: a text beyond
// MaxLength characters is emptied whole, then the caret goes to the end.
class LogPane : public QPlainTextEdit
{
    Q_OBJECT
public:
    static constexpr qsizetype MaxLength = 65536000;

    explicit LogPane(QWidget *parent = nullptr);

    // The exact text, as set and appended.
    const QString &Text() const { return text_; }
    // Replaces the whole text.
    void setText(const QString &text);
    // Adds the message at the end; costs time in proportion to the message.
    void AppendText(const QString &message);

    // The caret as a character index into Text().
    qsizetype SelStart() const { return selStart_; }
    void setSelStart(qsizetype position);

private:
    void Change();
    void ShowAppended(const QString &message);

    QString text_;
    qsizetype selStart_ = 0;
    // View state: whether the last character shown was a CR, and how long the last shown
    // line is, so that CR LF split over two appends becomes one break.
    bool lastWasCarriageReturn_ = false;
    qsizetype shownLineLength_ = 0;
};
