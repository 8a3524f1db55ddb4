#pragma once

#include "converter/ConverterStateText.h"
#include "converter/Defaults.h"
#include "converter/WritePlan.h"
#include "protocol/Report.h"

#include <QString>
#include <QStringList>

#include <optional>

class ConverterSession;
class Narration;

// The send of write and of each unit of provision: the twelve frames pauseAfterFrameMs apart, RESET, the
// restart wait at the new speed and parity, and the read-back compared with what was sent.
struct SendOptions {
    int restartTimeoutMs = DefaultRestartTimeoutMs;
    bool verify = true;
    // provision: the device id of the unit that was read. The unit is asked again after the
    // last frame, and RESET goes out only when it still gives this id; the read-back must be a
    // whole report with it too. Unset (write): neither is asked.
    std::optional<QString> unitDeviceId;
};

struct SendResult {
    int status = 0;                   // the exit status it stands for
    WriteStage stage = WriteStage::BeforeFrames; // how far it got
    QStringList sentKeys;             // the keys whose frames went out, in order
    bool resetSent = false;
    protocol::ConverterReport after;  // the read-back, when one was made
    bool swapped = false;             // another unit answered where the one read had been
    QString reason;                   // why it did not end with status 0
    QString state;                    // then: the converter's state, as the last line said it
};

// Sends the plan on a connected session. Progress and problems go to `progress`; when it does
// not end Done, its last line states the converter's state.
SendResult SendPlan(ConverterSession &session, const WritePlan &plan, const SendOptions &options, Narration &progress);

