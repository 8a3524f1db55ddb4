#pragma once

#include <QString>
#include <QStringList>

// Progress and messages on standard error. On a terminal, a long wait shows one line with a
// bar that is redrawn in place; elsewhere (a log, a pipe) each step is a plain line.
class Progress
{
public:
    // `prefix` begins every line ("COM5: "), for provision's lines side by side. Lines of
    // several threads never mix.
    explicit Progress(bool terminal, QString prefix = {});
    // Whether standard error is a terminal.
    static bool StandardErrorIsTerminal();

    // One line of text; a bar being drawn is cleared first.
    void message(const QString &text);
    // Step `done` of `total`: the bar on a terminal, else the text as a line of its own.
    void step(int done, int total, const QString &text);
    // Removes the bar, if one is shown.
    void finish();

private:
    void write(const QString &text);

    bool terminal_;
    QString prefix_;
    bool barShown_ = false;
};

// A command refused before anything went out: each problem, then "Nothing was sent.".
// Returns the refused exit status.
int RefuseBeforeSending(Progress &progress, const QStringList &problems);
