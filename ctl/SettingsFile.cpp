#include "ctl/SettingsFile.h"

#include <QFile>

// Adds a JSON settings file to the input, reading standard input when the path is "-". A file that
// cannot be opened adds a problem naming its source instead.
void AddSettingsFile(SettingsInput &input, const QString &path)
{
    QFile file(path);
    const bool stdinFile = path == QLatin1String("-");
    const bool opened = stdinFile ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
    const QString source = stdinFile ? QStringLiteral("standard input") : path;
    if (!opened)
        input.problems << QStringLiteral("%1: cannot be read: %2").arg(source, file.errorString());
    else
        AddJsonObject(input, file.readAll(), source);
}
