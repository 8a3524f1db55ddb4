#include "ctl/shell/SettingsFile.h"

#include "ctl/core/Printable.h"
#include "protocol/SettingsFile.h"
#include "serial/OutsideFile.h"

void AddSettingsFile(SettingsInput &input, const QString &path)
{
    const QString source = path == QLatin1String("-") ? QStringLiteral("standard input") : Echoed(path);
    // The operator names the file: a link, a pipe (<(…)) or a FIFO is read like any file.
    const OutsideFile file = ReadOutsideFile(path, {.atMost = protocol::settingsFileAtMost,
                                                    .followLinks = true,
                                                    .readStreams = true,
                                                    .dashIsStandardInput = true});
    switch (file.state) {
    case OutsideFile::State::Read: AddJsonObject(input, file.bytes, source); return;
    case OutsideFile::State::TooLarge:
        input.problems << QStringLiteral("%1: more than %2 KiB, far more than a settings file holds")
                              .arg(source)
                              .arg(protocol::settingsFileAtMost / 1024);
        return;
    // NotRegular comes only from the rules that refuse streams.
    case OutsideFile::State::Missing:
    case OutsideFile::State::NotRegular:
    case OutsideFile::State::Unreadable: break;
    }
    input.problems << QStringLiteral("%1: cannot be read: %2").arg(source, file.systemError);
}
