#pragma once

#include "app/MessageBox.h"

#include <QList>
#include <QString>

// Answers the window's message boxes while it lives, and keeps what they said.
class MessageBoxDouble
{
public:
    struct Shown {
        QString text;
        MessageBox::Buttons buttons;
        QString title;
    };

    explicit MessageBoxDouble(int answer = MessageBox::Ok);
    ~MessageBoxDouble();

    void setAnswer(int answer) { answer_ = answer; }
    // Keeps each box open for ms while events run, as a real modal box does until the
    // operator clicks; 0 (the default) answers at once.
    void setOpenMs(int ms) { openMs_ = ms; }
    const QList<Shown> &shown() const { return shown_; }
    QStringList texts() const;
    void clear() { shown_.clear(); }

private:
    int answer_;
    int openMs_ = 0;
    QList<Shown> shown_;
};
