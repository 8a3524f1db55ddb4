#pragma once

#include "line/LineEvent.h"

#include <QString>
#include <QStringList>

#include <optional>

// provision's live view as data: one row per port, and the totals, changed by the line's
// events alone. Pure.
struct BoardPort {
    QString key;   // as events name the port
    QString shown; // as the screen names it ("COM5", an escaped path)
    QString state = QStringLiteral("starting");
    // A state that a wait for the database covers for a while, to show again after it.
    std::optional<QString> beforeDatabase;
};

struct Board {
    QList<BoardPort> ports;
    int done = 0;
    int failed = 0;
    KeyTexts lastValues;            // the values of the last unit reserved
    bool runWaitsForDatabase = false; // the journal's database does not answer the run itself
};

// The board at the start: each port "starting".
Board NewBoard(const QList<QPair<QString, QString>> &portsKeyAndShown);
// The board after `event`. Counts each done and failed unit once.
void Apply(Board &board, const LineEvent &event);
// The failed row's text for a failed event, which --quiet also prints: "failed (unit 18, exit
// status 5: no answer ...)".
QString FailedText(const LineEvent &event);
// The board's rows, each cut to `width` columns with "…" so that none wraps: one per port,
// then the totals.
QStringList BoardLines(const Board &board, int width);
// `text` cut to `width` characters, its end replaced by "…" when cut.
QString CutToWidth(const QString &text, int width);
