/*
 * Parses one control-pipe line into a replace command. The words are split on collapsed
 * whitespace: the first must be "replace", the second a millisecond count (toInt rejects
 * non-numbers and overflow), and an optional third a device id checked by the report's rule.
 */
#include "ControlCommand.h"

#include "ConverterState.h"

#include <QList>

std::optional<ReplaceCommand> ParseControlLine(const QByteArray &line, QString &error)
{
    const QList<QByteArray> words = line.simplified().split(' ');
    if (words.isEmpty() || words.first() != "replace" || words.size() < 2 || words.size() > 3) {
        // The echoed line is cut to 80 characters, so a long junk line cannot flood the error.
        error = QStringLiteral("unknown control command: %1").arg(QString::fromLatin1(line.simplified().left(80)));
        return std::nullopt;
    }
    bool ok = false;
    const int ms = words[1].toInt(&ok);
    if (!ok || ms < 0 || ms > 600000) {
        error = QStringLiteral("replace: expected milliseconds from 0 to 600000: %1").arg(QString::fromLatin1(words[1].left(20)));
        return std::nullopt;
    }
    ReplaceCommand command{ms, {}};
    if (words.size() == 3) {
        command.deviceId = QString::fromLatin1(words[2]);
        if (!IsDeviceIdText(command.deviceId)) {
            error = QStringLiteral("replace: expected a device id of 1 to 16 letters or digits");
            return std::nullopt;
        }
    }
    return command;
}
