#include "serial/DeviceFolderWatch.h"

#include <QFile>
#include <QSocketNotifier>
#include <QtGlobal>

#include <array>
#include <sys/inotify.h>
#include <unistd.h>

DeviceFolderWatch::DeviceFolderWatch(const QString &folder, QObject *parent)
    : QObject(parent)
{
    descriptor_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor_ < 0)
        return;
    // Attribute changes too: udev gives a new node its group and mode just after creating it.
    const uint32_t events = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF;
    if (inotify_add_watch(descriptor_, QFile::encodeName(folder).constData(), events) < 0) {
        close(descriptor_);
        descriptor_ = -1;
        return;
    }
    auto *notifier = new QSocketNotifier(descriptor_, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &DeviceFolderWatch::ReadEvents);
}

DeviceFolderWatch::~DeviceFolderWatch()
{
    if (descriptor_ >= 0)
        close(descriptor_);
}

void DeviceFolderWatch::ReadEvents()
{
    // Which entry changed does not matter: the port list is made anew from the folder.
    alignas(inotify_event) std::array<char, 4096> events{};
    bool any = false;
    while (read(descriptor_, events.data(), events.size()) > 0)
        any = true;
    if (any)
        emit changed();
}

