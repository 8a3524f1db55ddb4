#pragma once

#include <QString>
#include <QStringList>

// How far a write got: the steps in the order they happen.
enum class WriteStage {
    BeforeFrames, // nothing has been sent
    Frames,       // some setting frames went out; RESET did not
    AfterReset,   // every frame and RESET went out; the restart was not awaited
    Verifying,    // every frame and RESET went out; the restart wait or the read-back was under way
    Differs,      // every frame and RESET went out; the read-back shows other values
};

// The converter's state when a write stops at `stage`, for the last line on standard error.
// `sentKeys` are the keys whose frames went out, in order, of `settingCount`. Pure.
QString ConverterStateText(WriteStage stage, const QStringList &sentKeys, int settingCount);
