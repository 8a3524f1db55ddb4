#pragma once

#include "ctl/shell/BoardRows.h"
#include "line/LineEvent.h"

#include <QString>
#include <QStringList>

#include <mutex>

// provision on standard error, drawn from the line's events and messages:
// - Board (a terminal): one row per port, redrawn in place and cut to the terminal's width, and
//   a totals row, below the messages that are not states;
// - Lines (a log, a pipe): every message as a line, "COM5: ...";
// - Quiet: the run's own messages, the ports' failures, and what the journal could not hold.
class LiveBoard : public LineSink
{
public:
    enum class Mode { Board, Lines, Quiet };
    // Each port as events name it and as the screen shows it.
    LiveBoard(Mode mode, const QList<QPair<QString, QString>> &portsKeyAndShown);
    ~LiveBoard() override;
    LiveBoard(const LiveBoard &) = delete;
    LiveBoard &operator=(const LiveBoard &) = delete;

    void event(const LineEvent &event) override;
    void message(const LineMessage &message) override;
    // The board stays as last drawn; what follows is written below it.
    void close();

    // The terminal's width, read again after each SIGWINCH; 80 when it cannot be read.
    static int TerminalWidth();

private:
    void draw();
    void clear();
    QString prefixOf(const QString &port) const;

    Mode mode_;
    Board board_;
    bool closed_ = false;
    int drawn_ = 0;
    std::mutex mutex_;
};
