#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class DeviceDir;

// One frame that the simulated converter received, as its frame log tells it.
struct SimFrame
{
    qint64 msSinceEpoch = 0;
    QByteArray command;
    QByteArray payload;
    unsigned speed = 0; // the host's line speed when the frame arrived
    QString parity; // "None", "Even", "Odd" (from the report); "Odd" or "NotOdd" (without one)
    bool fromReport = false;
    // "understood", "mismatch" (wrong speed or parity), "restarting", "unknown", "absent"
    QString outcome;
};

// Runs vx3915-sim (path in $VX3915_SIM, set by vx3915_add_test and scripts/bench.sh) on its own
// pseudo-terminal for one test or benchmark, and reads back the frames it received. Options are
// the simulator's own (vx3915-sim --help): --speed 57600 --parity Even, --reply-delay-ms, --reply-pieces,
// --piece-pause-ms, --pace-ms, --ok-in-report, --mute, --restart-ms, --never-restart, --garbage,
// and the converter's settings (--ip ... --client-mode). Replies leave at the line's rate in
// pieces every 16 ms unless --pace-ms says otherwise (0: at once).
//
// What the utility's process needs so that the simulator tells Even from None (for an
// in-process test that is the test executable's environment, set in CTest):
//   LD_PRELOAD=<libvx3915-ptyreport.so>, e.g.
//     vx3915_add_test(NAME ... ENVIRONMENT "LD_PRELOAD=$<TARGET_FILE:vx3915-ptyreport>")
//   VX3915_PTYREPORT_DIR unset, or the same for both sides: the simulator inherits this
//     process's environment (without LD_PRELOAD).
//   VX3915_DEVICE_DIR pointing at the DeviceDir the simulator is linked into (DeviceDir sets it).
//   Under AddressSanitizer also ASAN_OPTIONS=verify_asan_link_order=0: the preload library
//     comes before the sanitizer's runtime.
// Without the preload library the simulator still matches the speed, and Odd against the
// rest, but cannot tell Even from None.
class SimConverter
{
public:
    SimConverter();
    ~SimConverter();
    SimConverter(const SimConverter &) = delete;
    SimConverter &operator=(const SimConverter &) = delete;

    // Starts the simulator with these options and waits until it prints its pty's path.
    // False, with errorString(), when it does not come up within a few seconds.
    bool start(const QStringList &options = {});
    // The same, with the pty linked as COM n of `dir` (the link goes when the simulator stops).
    bool startAsCom(const DeviceDir &dir, int n, const QStringList &options = {});
    // Ends the simulator with SIGTERM and waits for it; nothing happens when it is not running.
    void stop();
    bool isRunning() const;
    // The simulator's process, for a test that pulls the device from another thread.
    qint64 processId() const { return process_.processId(); }

    QString slavePath() const { return slavePath_; }
    // Why start() failed, with what the simulator said on its error output.
    QString errorString() const { return error_; }
    QString framesPath() const;
    QString controlPath() const;

    // Takes the unit away for `absentMs`, then a factory-fresh unit answers with `deviceId`
    // (empty: the old id plus 1), through the simulator's control pipe. False when it is not
    // running.
    bool replaceUnit(int absentMs, const QString &deviceId = {});

    // Every frame received so far, oldest first.
    QList<SimFrame> frames() const;
    // The command words of frames(), for QCOMPARE against a list written by hand.
    QByteArrayList commands() const;
    // Processes events until at least `count` frames are logged; false on time-out.
    bool waitForFrames(int count, int timeoutMs = 10000) const;

private:
    QTemporaryDir dir_;
    QProcess process_;
    QString slavePath_;
    QString error_;
};
