#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// Outcomes that a database journal could not take while its server was away: JSON lines in a
// file of this user's (mode 0600, fsynced), written to the database once it is back. Locked
// while used, so that runs of one machine share it.
class OutcomeSpool
{
public:
    explicit OutcomeSpool(QString path) : path_(std::move(path)) {}

    // $XDG_STATE_HOME/vx3915-ctl (~/.local/state/vx3915-ctl), one file for each database.
    static QString PathFor(const QString &database);

    QString path() const { return path_; }
    // False with `error`.
    bool add(const QByteArray &line, QString &error) const;
    // Lets `write` record the lines held (none: not called) and empties the spool when it did.
    bool drain(const std::function<bool(const QList<QByteArray> &)> &write, QString &error) const;
    // How many lines it holds.
    int count() const;

private:
    QString path_;
};
