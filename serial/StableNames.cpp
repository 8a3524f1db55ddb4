/*
 * Finds a device's udev by-id and by-path links. It resolves the device to its canonical path,
 * then scans each folder for an entry whose own canonical path matches it.
 */
#include "serial/StableNames.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString LinkTo(const QString &target, const QString &linkFolder)
{
    // An unresolvable device finds nothing, instead of matching a broken link whose canonical path
    // is also empty.
    if (target.isEmpty())
        return {};
    const QDir folder(linkFolder);
    for (const QString &name : folder.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        QString link = folder.filePath(name);
        if (QFileInfo(link).canonicalFilePath() == target)
            return link;
    }
    return {};
}

} // namespace

StableNames StableNamesOf(const QString &devicePath, const QString &folder)
{
    const QString target = QFileInfo(devicePath).canonicalFilePath();
    return {LinkTo(target, folder + QStringLiteral("/by-id")), LinkTo(target, folder + QStringLiteral("/by-path"))};
}
