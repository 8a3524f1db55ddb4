#pragma once

#include "ConverterState.h"
#include "ScriptedLink.h"

#include <QElapsedTimer>
#include <QString>

#include <mutex>
#include <optional>

// A provisioning bench on a scripted line: one unit at a time, each keeping its settings as
// the simulated converter does (sim/ConverterState), restarting after RESET at its new speed
// and parity. A test takes the unit off, cuts its report short, or puts another in its place
// at the frame it chooses (from the link's onWrite, before that frame is heard).
class ScriptedBench
{
public:
    explicit ScriptedBench(const QString &deviceId = QStringLiteral("3915"))
    {
        unit_.emplace();
        unit_->deviceId = deviceId;
        clock_.start();
    }

    // The answers of whatever unit is on the line; `link` tells the payload of each frame.
    ScriptedLink::Script script(const ScriptedLink &link)
    {
        return [this, &link](const QByteArray &command, HostSettings at, int) {
            return answer(command, link.written.last().payload, at);
        };
    }

    // From now on nothing answers; after `absentMs` a factory-fresh unit with `nextId` does.
    void pull(int absentMs, const QString &nextId)
    {
        const std::lock_guard<std::mutex> guard(mutex_);
        unit_.reset();
        restarting_ = false;
        next_ = ConverterState{};
        next_.deviceId = nextId;
        arrivesAt_ = clock_.elapsed() + absentMs;
    }
    // The next report stops after `bytes`, and the unit is pulled as it stops.
    void cutNextReport(int bytes, int absentMs, const QString &nextId)
    {
        const std::lock_guard<std::mutex> guard(mutex_);
        cut_ = Cut{bytes, absentMs, nextId};
    }

    int restartMs = 300;
    // A setting that the units answer with ERROR, keeping their value.
    QByteArray refuses;

private:
    struct Cut {
        int bytes;
        int absentMs;
        QString nextId;
    };

    QByteArray answer(const QByteArray &command, const QByteArray &payload, HostSettings at)
    {
        std::unique_lock<std::mutex> guard(mutex_);
        const qint64 now = clock_.elapsed();
        if (!unit_ && arrivesAt_ >= 0 && now >= arrivesAt_) {
            unit_ = next_;
            arrivesAt_ = -1;
        }
        if (!unit_)
            return {};
        if (restarting_) {
            if (now < restartEndsAt_)
                return {};
            restarting_ = false;
            unit_->activeSpeedIndex = unit_->speedIndex;
            unit_->activeParityIndex = unit_->parityIndex;
        }
        if (at != HostSettings{unit_->activeSpeedIndex, unit_->activeParityIndex})
            return {};
        if (command == "CONNECT")
            return "connect ok\r\n";
        if (command == "IPCONFIG") {
            const QByteArray report = ReportText(*unit_);
            if (!cut_)
                return report;
            const Cut cut = *cut_;
            cut_.reset();
            guard.unlock();
            pull(cut.absentMs, cut.nextId);
            return report.left(cut.bytes);
        }
        if (command == "RESET") {
            restarting_ = true;
            restartEndsAt_ = now + restartMs;
            return {};
        }
        if (command == refuses)
            return "ERROR\r\n";
        return ApplySetting(*unit_, command, payload);
    }

    std::mutex mutex_;
    QElapsedTimer clock_;
    std::optional<ConverterState> unit_;
    ConverterState next_;
    qint64 arrivesAt_ = -1;
    bool restarting_ = false;
    qint64 restartEndsAt_ = 0;
    std::optional<Cut> cut_;
};
