/*
 * Writes one line per handled frame to a file that is truncated when opened, and flushes after
 * each line so a concurrent reader sees it at once. FrameLogLine builds the text apart from the
 * clock, so it can be checked with a fixed time. Writes made before a successful open are dropped.
 */
#include "FrameLog.h"

#include <QDateTime>

bool FrameLog::open(const QString &path, QString &error)
{
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        error = QStringLiteral("cannot write the frame log %1: %2").arg(path, file_.errorString());
        return false;
    }
    return true;
}

void FrameLog::write(const ReceivedFrame &frame, const HostLine &line, const char *outcome)
{
    if (!file_.isOpen())
        return;
    file_.write(FrameLogLine(QDateTime::currentMSecsSinceEpoch(), frame, line, outcome));
    file_.flush();
}

QByteArray FrameLogLine(qint64 msSinceEpoch, const ReceivedFrame &frame, const HostLine &line, const char *outcome)
{
    // An empty payload is written as "-" so that every line keeps the same number of
    // space-separated fields.
    const QByteArray payload = frame.payload.isEmpty() ? QByteArray("-") : frame.payload.toHex();
    return QByteArray::number(msSinceEpoch) + ' ' + frame.command + ' ' + payload + ' '
        + QByteArray::number(line.speed) + ' ' + line.parity.toLatin1() + ' '
        + (line.fromReport ? "report" : "pty") + ' ' + outcome + '\n';
}
