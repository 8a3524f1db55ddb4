#include "serial/DeviceFolderWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <array>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Attribute changes too: udev gives a new node its group and mode just after creating it.
constexpr uint32_t folderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t parentEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

} // namespace

DeviceFolderWatch::DeviceFolderWatch(const QString &folder, QObject *parent)
    : QObject(parent)
{
    const QFileInfo info(QDir::cleanPath(QDir(folder).absolutePath()));
    folder_ = QFile::encodeName(info.absoluteFilePath());
    name_ = QFile::encodeName(info.fileName());
    descriptor_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor_ < 0)
        return;
    WatchFolder();
    if (!name_.isEmpty())
        parentWatch_ = inotify_add_watch(descriptor_, QFile::encodeName(info.absolutePath()).constData(), parentEvents);
    auto *notifier = new QSocketNotifier(descriptor_, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &DeviceFolderWatch::ReadEvents);
}

DeviceFolderWatch::~DeviceFolderWatch()
{
    if (descriptor_ >= 0)
        close(descriptor_);
}

void DeviceFolderWatch::WatchFolder()
{
    // The same folder gives the same watch back; a new one at the path gives another.
    const int now = inotify_add_watch(descriptor_, folder_.constData(), folderEvents);
    if (folderWatch_ >= 0 && now != folderWatch_)
        inotify_rm_watch(descriptor_, folderWatch_);
    folderWatch_ = now;
}

void DeviceFolderWatch::ReadEvents()
{
    // Which entry changed does not matter: the port list is made anew from the folder.
    alignas(inotify_event) std::array<char, 4096> events{};
    bool any = false;
    ssize_t length = 0;
    while ((length = read(descriptor_, events.data(), events.size())) > 0) {
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= length;) {
            inotify_event event{};
            std::memcpy(&event, events.data() + at, sizeof event);
            const char *name = events.data() + at + sizeof(inotify_event);
            at += ssize_t(sizeof(inotify_event) + event.len);
            // Only the folder's own name counts in its parent (/tmp is busy).
            const bool ofTheFolder = event.wd != parentWatch_ || (event.len > 0 && QByteArray(name) == name_);
            any = any || ofTheFolder;
        }
    }
    if (!any)
        return;
    WatchFolder();
    emit changed();
}
