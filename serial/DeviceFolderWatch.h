#pragma once

#include <QObject>
#include <QString>

// Tells when an entry of a device folder appears, goes or changes, through inotify on the
// folder itself: nothing in it is opened, so no device sees DTR or RTS move. The folder's
// parent is watched too, for the folder's own name only: a folder renamed away or removed and
// made again (a test rig, a udev rule) is watched again under its path, and its going and
// coming are changes too. Where the system refuses the watch (no inotify), it never tells.
class DeviceFolderWatch : public QObject
{
    Q_OBJECT
public:
    explicit DeviceFolderWatch(const QString &folder, QObject *parent = nullptr);
    ~DeviceFolderWatch() override;
    DeviceFolderWatch(const DeviceFolderWatch &) = delete;
    DeviceFolderWatch &operator=(const DeviceFolderWatch &) = delete;

signals:
    // Something in the folder changed, or the folder itself came or went; several changes may
    // come as one.
    void changed();

private:
    void ReadEvents();
    // Watches whatever folder is at the path now, and lets go of one that has left it.
    void WatchFolder();

    QByteArray folder_;
    QByteArray name_; // the folder's name within its parent
    int descriptor_ = -1;
    int folderWatch_ = -1;
    int parentWatch_ = -1;
};
