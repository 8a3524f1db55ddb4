#include "ctl/shell/SettingsFile.h"

#include "ctl/shell/InputFile.h"
#include "ctl/core/Printable.h"

void AddSettingsFile(SettingsInput &input, const QString &path)
{
    const QString source = path == QLatin1String("-") ? QStringLiteral("standard input") : Echoed(path);
    const InputFile file = ReadInputFile(path, source);
    if (!file.problem.isEmpty())
        input.problems << file.problem;
    else
        AddJsonObject(input, file.bytes, source);
}
