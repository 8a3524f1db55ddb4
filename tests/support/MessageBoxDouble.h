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
    const QList<Shown> &shown() const { return shown_; }
    QStringList texts() const;
    void clear() { shown_.clear(); }

private:
    int answer_;
    QList<Shown> shown_;
};
