#pragma once

#include "serial/LockFile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>
#include <QString>

#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

// Another program that polls for a port's lock and takes the port the moment the lock is
// gone. It waits until the lock has been taken first; from then on, whenever it can create the
// lock file, it counts that, holds the lock for 50 ms as a real program would, and lets go.
class LockPoller
{
public:
    explicit LockPoller(const QString &devicePath)
        : path_(LockPathOf(devicePath))
        , thread_([this] { run(); })
    {
    }
    ~LockPoller()
    {
        stop_ = true;
        thread_.join();
    }
    LockPoller(const LockPoller &) = delete;
    LockPoller &operator=(const LockPoller &) = delete;

    int taken() const { return taken_; }

    // Where Qt puts the lock of a device: "/dev/pts/3" is locked by /var/lock/LCK..pts_3.
    static QByteArray LockPathOf(const QString &devicePath)
    {
        return (QStringLiteral("/var/lock/") + LockFileNameFor(devicePath)).toLocal8Bit();
    }

private:
    void run()
    {
        // As Qt writes it, so that the program under test sees a live holder.
        const QByteArray holder = QByteArray::number(::getpid()) + '\n'
            + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLocal8Bit() + '\n'
            + QSysInfo::machineHostName().toLocal8Bit() + '\n';
        while (!stop_ && ::access(path_.constData(), F_OK) != 0)
            ::usleep(100);
        while (!stop_) {
            const int fd = ::open(path_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) {
                ++taken_;
                const bool written = ::write(fd, holder.constData(), size_t(holder.size())) == holder.size();
                ::close(fd);
                ::usleep(written ? 50000 : 0);
                ::unlink(path_.constData());
            }
            ::usleep(100);
        }
    }

    QByteArray path_;
    std::atomic<bool> stop_{false};
    std::atomic<int> taken_{0};
    std::thread thread_;
};
