#pragma once

#include "converter/Narration.h"

#include <QString>
#include <QStringList>

// Progress and messages on standard error, for the commands that work on one port. On a
// terminal, a long wait shows one line with a bar that is redrawn in place; elsewhere (a log,
// a pipe) each step is a plain line.
class Progress : public Narration
{
public:
    explicit Progress(bool terminal);
    // Whether standard error is a terminal.
    static bool StandardErrorIsTerminal();

    // One line of text; a bar being drawn is cleared first.
    void message(const QString &text) override;
    // Step `done` of `total`: the bar on a terminal, else the text as a line of its own.
    void step(int done, int total, const QString &text) override;
    // Removes the bar, if one is shown.
    void finish() override;

private:
    bool terminal_;
    bool barShown_ = false;
};

// A command refused before anything went out: each problem, then "Nothing was sent.".
// Returns the refused exit status.
int RefuseBeforeSending(Progress &progress, const QStringList &problems);
