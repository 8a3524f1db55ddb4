/*
 * Routes each message to an installed handler first, then to an immediate answer, and otherwise to
 * a real modal box. The box's Ok or any other result is mapped to Ok or Cancel.
 */
#include "app/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// Only AnswerWithoutAsking sets this, and nothing here clears it.
bool answerWithoutAsking = false;

MessageBox::Handler &CurrentHandler()
{
    static MessageBox::Handler handler;
    return handler;
}

} // namespace

namespace MessageBox {

QString applicationTitle()
{
    return QStringLiteral("Velto VX-3915 SET");
}

void AnswerWithoutAsking()
{
    answerWithoutAsking = true;
}

void setHandler(Handler handler)
{
    CurrentHandler() = std::move(handler);
}

int Show(const QString &text, Buttons buttons, const QString &title)
{
    // A test handler overrides AnswerWithoutAsking and sees the untouched title, even when it is
    // empty.
    if (CurrentHandler())
        return CurrentHandler()(text, buttons, title);
    if (answerWithoutAsking)
        return buttons == OkCancel ? Cancel : Ok;

    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title.isEmpty() ? applicationTitle() : title);
    // Plain text, so that a path or message that looks like markup is shown as written.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    if (buttons == OkCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setIcon(QMessageBox::Question);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setIcon(QMessageBox::Warning);
    }
    box.setDefaultButton(QMessageBox::Ok);
    // Closing the box with Escape or its close button counts as Cancel where there is one.
    box.setEscapeButton(buttons == OkCancel ? QMessageBox::Cancel : QMessageBox::Ok);
    // Any other result, such as closing the box, is reported as Cancel.
    return box.exec() == QMessageBox::Ok ? Ok : Cancel;
}

} // namespace MessageBox
