#pragma once

#include <QString>

// The names udev gives a serial device that stay the same across replugs: a link under
// /dev/serial/by-id (the adapter's vendor, product and serial number) and one under
// /dev/serial/by-path (the USB socket it sits in).
struct StableNames {
    QString byId;   // empty when udev made none
    QString byPath;
};

// Where udev puts those links.
inline const QString DefaultStableNamesFolder = QStringLiteral("/dev/serial");

// The links under folder/by-id and folder/by-path that lead to devicePath (links followed on
// both sides). The first in name order when there are several.
StableNames StableNamesOf(const QString &devicePath, const QString &folder = DefaultStableNamesFolder);
