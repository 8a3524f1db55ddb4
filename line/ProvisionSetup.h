#pragma once

#include "converter/WritePlan.h"
#include "journal/JournalLines.h"
#include "journal/NextValue.h"
#include "line/LineOptions.h"
#include "serial/StopRequests.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <mutex>

// What provision gives every unit, checked before any port is opened: the template's keys,
// each --set, and the --next sequences that give each unit its own values.
struct Sequence {
    QString key;
    SequenceKind kind;
    quint64 first;
};

struct ProvisionSetup {
    SettingsInput common;       // the template's writable keys but mac, then --set but mac=now
    bool macNow = false;        // --set mac=now: each unit's MAC from the clock when it is reserved
    QList<Sequence> sequences;  // --next, in order
    QStringList problems;       // refused input: the run does not start
    QStringList notes;          // what was left out of the template, for standard error
    QString bench;              // --bench, or this machine's host name
};

// Reads the template (the options' file; "-" is standard input, whose wait a stop request
// ends) and checks everything.
ProvisionSetup SetUpProvision(const LineOptions &options, const QDateTime &now, const StopRequests &stop = {});

// A unit's own values: each sequence's value after the highest its sequences handed out and
// past every value the journal holds, then the MAC of mac=now. A value past the end of its
// kind or refused by the window's checks is a problem, and the unit must not be touched.
struct UnitValues {
    KeyTexts values;
    QStringList sequenced; // the keys of `values` that a sequence gave
    // For each sequence that does not hand out its FIRST: the key, and why, for the operator.
    QList<QPair<QString, QString>> pastFirst;
    QStringList problems;
};
UnitValues NextUnitValues(const ProvisionSetup &setup, const JournalContents &journal, const QDateTime &now);

// Says each sequence's note once a run, from any line.
class SaidOnce
{
public:
    bool first(const QString &key);

private:
    std::mutex mutex_;
    QSet<QString> said_;
};

// The whole input of one unit: the common keys, then its own values.
SettingsInput UnitInput(const ProvisionSetup &setup, const KeyTexts &values);
