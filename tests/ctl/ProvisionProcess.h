#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

// A vx3915-ctl provision run (path in $VX3915_CTL) whose standard error the test reads while
// it goes.
class ProvisionProcess
{
public:
    // `child` runs in the child process before the program starts.
    explicit ProvisionProcess(const QStringList &arguments, const std::function<void()> &child = {})
    {
        if (child)
            process_.setChildProcessModifier(child);
        process_.start(qEnvironmentVariable("VX3915_CTL"), QStringList{"provision"} + arguments);
        process_.closeWriteChannel();
    }
    ~ProvisionProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    ProvisionProcess(const ProvisionProcess &) = delete;
    ProvisionProcess &operator=(const ProvisionProcess &) = delete;

    // Waits until standard error holds `text` `times` times.
    bool waitFor(const QString &text, int times = 1, int timeoutMs = 30000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (err().count(text) < times) {
            if (deadline.hasExpired() || process_.state() == QProcess::NotRunning)
                return err().count(text) >= times;
            process_.waitForReadyRead(50);
        }
        return true;
    }
    bool finish(int timeoutMs = 60000)
    {
        // The end may already have been seen while the test waited for its output.
        const bool finished = process_.state() == QProcess::NotRunning || process_.waitForFinished(timeoutMs);
        err();
        out_ += process_.readAllStandardOutput();
        return finished && process_.exitStatus() == QProcess::NormalExit;
    }
    QString err()
    {
        err_ += QString::fromLocal8Bit(process_.readAllStandardError());
        return err_;
    }
    QByteArray out() const { return out_; }
    int exitCode() const { return process_.exitCode(); }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    qint64 pid() const { return process_.processId(); }

private:
    QProcess process_;
    QString err_;
    QByteArray out_;
};

inline QList<QJsonObject> JournalObjects(const QString &path)
{
    QList<QJsonObject> objects;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return objects;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            objects << QJsonDocument::fromJson(line).object();
    }
    return objects;
}

// "reserved 1", "done 1", ... in the journal's order.
inline QStringList JournalEvents(const QList<QJsonObject> &journal)
{
    QStringList events;
    for (const QJsonObject &entry : journal)
        events << QStringLiteral("%1 %2").arg(entry.value("event").toString()).arg(entry.value("unit").toInteger());
    return events;
}

// The device_id of each done line, in order.
inline QStringList DoneDevices(const QList<QJsonObject> &journal)
{
    QStringList devices;
    for (const QJsonObject &entry : journal) {
        if (entry.value("event").toString() == QLatin1String("done"))
            devices << entry.value("device_id").toString();
    }
    return devices;
}
