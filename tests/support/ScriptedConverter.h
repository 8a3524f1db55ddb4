#pragma once

#include "PtyPair.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// A converter played by a script on a pseudo-terminal, for the faults the simulator does not
// make: for each CONNECT and IPCONFIG frame the script gives the bytes to answer (count is
// 1 for the first frame of that command), or starts a flood that lasts until stopFlood().
class ScriptedConverter
{
public:
    struct Answer {
        QByteArray bytes;
        bool flood = false;
    };
    using Script = std::function<Answer(const QByteArray &command, int count)>;

    explicit ScriptedConverter(Script script);
    ~ScriptedConverter();
    ScriptedConverter(const ScriptedConverter &) = delete;
    ScriptedConverter &operator=(const ScriptedConverter &) = delete;

    bool isValid() const { return pty_.isValid(); }
    QString slavePath() const { return pty_.slavePath(); }
    bool linkAs(const QString &linkPath) const { return pty_.linkAs(linkPath); }
    void stopFlood() { flooding_ = false; }
    qint64 floodedBytes() const { return flooded_; }
    int frames(const QByteArray &command) const;

private:
    void run();
    void answerFrames(QByteArray &pending);

    PtyPair pty_;
    Script script_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> flooding_{false};
    std::atomic<qint64> flooded_{0};
    mutable std::mutex mutex_;
    int connects_ = 0;
    int ipconfigs_ = 0;
    std::thread thread_;
};
