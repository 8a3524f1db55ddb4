#pragma once

#include <QObject>
#include <QString>

// Tells when an entry of a device folder appears, goes or changes, through inotify on the
// folder itself: nothing in it is opened, so no device sees DTR or RTS move. Where the system
// refuses the watch (no inotify, no such folder), it never tells.
class DeviceFolderWatch : public QObject
{
    Q_OBJECT
public:
    explicit DeviceFolderWatch(const QString &folder, QObject *parent = nullptr);
    ~DeviceFolderWatch() override;
    DeviceFolderWatch(const DeviceFolderWatch &) = delete;
    DeviceFolderWatch &operator=(const DeviceFolderWatch &) = delete;

signals:
    // Something in the folder changed; several changes may come as one.
    void changed();

private:
    void ReadEvents();

    int descriptor_ = -1;
};

