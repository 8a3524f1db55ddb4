#pragma once

#include "ctl/core/ConverterStateText.h"
#include "ctl/core/Defaults.h"
#include "ctl/core/WritePlan.h"
#include "protocol/Report.h"

#include <QString>
#include <QStringList>

class ConverterSession;
class Progress;

// The send of write and of each unit of provision: the twelve frames pauseAfterFrameMs apart, RESET, the
// restart wait at the new speed and parity, and the read-back compared with what was sent.
struct SendOptions {
    int restartTimeoutMs = DefaultRestartTimeoutMs;
    bool verify = true;
};

struct SendResult {
    int status = 0;                   // the exit status it stands for
    WriteStage stage = WriteStage::BeforeFrames; // how far it got
    QStringList sentKeys;             // the keys whose frames went out, in order
    bool resetSent = false;
    protocol::ConverterReport after;  // the read-back, when one was made
    QString reason;                   // why it did not end with status 0
    QString state;                    // then: the converter's state, as the last line said it
};

// Sends the plan on a connected session. Progress and problems go to `progress`; when it does
// not end Done, its last line states the converter's state.
SendResult SendPlan(ConverterSession &session, const WritePlan &plan, const SendOptions &options, Progress &progress);

