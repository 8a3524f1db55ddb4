/*
 * Replaces MessageBox's handler for the double's lifetime: each box is recorded and answered with
 * answer_, and the destructor clears the handler.
 */
#include "MessageBoxDouble.h"

#include <QEventLoop>
#include <QStringList>
#include <QTimer>

MessageBoxDouble::MessageBoxDouble(int answer)
    : answer_(answer)
{
    MessageBox::setHandler([this](const QString &text, MessageBox::Buttons buttons, const QString &title) {
        shown_.append({text, buttons, title});
        if (openMs_ > 0) {
            // Runs events until the timer quits this loop, as a modal box would while it stays
            // open.
            QEventLoop modal;
            QTimer::singleShot(openMs_, &modal, &QEventLoop::quit);
            modal.exec();
        }
        return answer_;
    });
}

MessageBoxDouble::~MessageBoxDouble()
{
    MessageBox::setHandler({});
}

QStringList MessageBoxDouble::texts() const
{
    QStringList all;
    for (const Shown &s : shown_)
        all << s.text;
    return all;
}
