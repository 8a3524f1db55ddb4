#pragma once

#include "journal/JournalLines.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

inline bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Another process's lock, as flock gives it: another open file description of the same file.
class HeldLock
{
public:
    explicit HeldLock(const QString &path, int operation = LOCK_EX)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC))
    {
        locked_ = fd_ >= 0 && ::flock(fd_, operation | LOCK_NB) == 0;
    }
    ~HeldLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;
    bool locked() const { return locked_; }
    void release() { ::flock(fd_, LOCK_UN); }

private:
    int fd_;
    bool locked_ = false;
};

// A journal of a few MB, longer than the pieces it is read in, with what must stay whole across
// them: blank lines, a line cut off in the middle, and a last line without its line break.
inline QByteArray LongJournal()
{
    const QByteArray before = R"({"converter_ip": "192.168.1.3", "local_port": 23})";
    const QByteArray after = R"({"converter_ip": "10.0.0.17", "local_port": 23, "client_mode": true})";
    const QDateTime start = QDateTime::fromString(QStringLiteral("2026-12-01T08:00:00.000Z"), Qt::ISODateWithMs);
    QByteArray text;
    for (qint64 number = 1; number <= 6000; ++number) {
        const JournalUnit unit{number, QStringLiteral("COM1"), QString::number(3900 + number % 50),
                               number % 2 == 0 ? QStringLiteral("a") : QStringLiteral("b")};
        const QDateTime time = start.addSecs(number * 10);
        text += ReservedLine(unit, {{QStringLiteral("converter_ip"), QStringLiteral("10.0.%1.%2").arg(number / 250).arg(number % 250)}},
                             {QStringLiteral("converter_ip")}, time);
        if (number % 7 == 0)
            text += "\n";
        if (number % 5 == 0)
            text += FailedLine(unit, 5, QStringLiteral("no answer, \"after\" RESET"), {}, true, time.addSecs(5));
        else if (number % 3 != 0)
            text += DoneLine(unit, before, after, time.addSecs(5));
        if (number == 4000)
            text += R"({"event": "done", "unit": 4000, "port": "CO)" "\n";
    }
    return text + R"({"event": "done", "unit": 3, "port")";
}
