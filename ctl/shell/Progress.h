#pragma once

#include <QString>
#include <QStringList>

class LiveBoard;

// Progress and messages on standard error. On a terminal, a long wait shows one line with a
// bar that is redrawn in place; elsewhere (a log, a pipe) each step is a plain line.
class Progress
{
public:
    // `prefix` begins every line ("COM5: "), for provision's lines side by side. Lines of
    // several threads never mix.
    // With a board (provision's live view, or --quiet), every message and step goes to it.
    explicit Progress(bool terminal, QString prefix = {}, LiveBoard *board = nullptr);
    // Whether standard error is a terminal.
    static bool StandardErrorIsTerminal();

    // One line of text; a bar being drawn is cleared first.
    void message(const QString &text);
    // Step `done` of `total`: the bar on a terminal, else the text as a line of its own.
    void step(int done, int total, const QString &text);
    // Removes the bar, if one is shown.
    void finish();
    // A state that only the live view shows ("writing 7 of 12"); nothing without a board.
    void state(const QString &text);

private:
    void write(const QString &text);

    bool terminal_;
    QString prefix_;
    bool barShown_ = false;
    LiveBoard *board_ = nullptr;
};

// A command refused before anything went out: each problem, then "Nothing was sent.".
// Returns the refused exit status.
int RefuseBeforeSending(Progress &progress, const QStringList &problems);
