#pragma once

#include "ctl/core/PortState.h"

#include <QString>
#include <QStringList>

#include <mutex>

// provision's live view on a terminal: one line per port, redrawn in place, and a totals line
// below the messages that are not states. With `quiet` only the run's own messages, the ports'
// failures and what their journal could not hold are said, as plain lines.
class LiveBoard
{
public:
    LiveBoard(QStringList ports, QStringList sequenceKeys, bool quiet);
    ~LiveBoard();
    LiveBoard(const LiveBoard &) = delete;
    LiveBoard &operator=(const LiveBoard &) = delete;

    // A message of the port with this prefix ("COM5: "; empty for the run's own).
    void message(const QString &prefix, const QString &text);
    // Clears the board, so that what follows is written below the last messages.
    void close();

private:
    void draw();
    void clear();

    QStringList ports_;
    QStringList states_;
    QStringList lastMessages_;
    BoardTotals totals_;
    bool quiet_;
    bool closed_ = false;
    int drawn_ = 0;
    std::mutex mutex_;
};
