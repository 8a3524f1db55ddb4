#include "converter/SettingsFile.h"

#include "protocol/SettingsFile.h"
#include "serial/OutsideFile.h"
#include "serial/Printable.h"

void AddSettingsFile(SettingsInput &input, const QString &path, const std::function<bool()> &stopRequested)
{
    const QString source = path == QLatin1String("-") ? QStringLiteral("standard input") : Echoed(path);
    // The operator names the file, so a link is followed. A FIFO or a device would hold the
    // command until a writer comes, if ever: a stream comes as standard input, where a signal
    // ends the wait.
    const OutsideFile file = ReadOutsideFile(path, {.atMost = protocol::settingsFileAtMost,
                                                    .followLinks = true,
                                                    .dashIsStandardInput = true,
                                                    .stopRequested = stopRequested});
    switch (file.state) {
    case OutsideFile::State::Read: AddJsonObject(input, file.bytes, source); return;
    case OutsideFile::State::TooLarge:
        input.problems << QStringLiteral("%1: more than %2 KiB, far more than a settings file holds")
                              .arg(source)
                              .arg(protocol::settingsFileAtMost / 1024);
        return;
    case OutsideFile::State::NotRegular:
        input.problems << QStringLiteral("%1: not a regular file (a FIFO, a device or a folder); give a file, "
                                         "or - and the settings on standard input")
                              .arg(source);
        return;
    case OutsideFile::State::Stopped:
        input.problems << QStringLiteral("%1: the read was interrupted").arg(source);
        return;
    case OutsideFile::State::Missing:
    case OutsideFile::State::Unreadable: break;
    }
    input.problems << QStringLiteral("%1: cannot be read: %2").arg(source, file.systemError);
}
