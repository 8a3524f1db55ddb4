#pragma once

#include "protocol/Report.h"
#include "serial/HostSettings.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// What write is asked to change: the file's keys, then each --set, in order.
struct SettingsInput {
    QList<protocol::FieldUpdate> updates;
    QStringList problems; // one message per problem: key, value and reason
};

// A JSON object of keys and values (what read --json prints), read as the window's Open reads
// it (protocol::ReadSettingsFile) and worded for vx3915-ctl. `source` names it in messages.
void AddJsonObject(SettingsInput &input, const QByteArray &json, const QString &source);
// "KEY=VALUE" of --set; "mac=now" is the MAC of `now`, as Generate MAC makes it.
void AddSetting(SettingsInput &input, const QString &assignment, const QDateTime &now);

// Checks each key's last given value with the window's checks, before any port is opened, and
// adds one problem per refused value. Only a read-only key needs the converter to be checked.
void CheckGivenValues(SettingsInput &input);

// The converter's current settings with the input applied over them, checked whole.
struct WritePlan {
    protocol::ConverterReport settings; // what is sent
    QList<QByteArray> frames;           // the twelve frames, in the window's order
    HostSettings next;                  // the host link after the restart
    QStringList problems;               // nothing may be sent unless this is empty
};
WritePlan PlanWrite(const protocol::ConverterReport &current, const SettingsInput &input);

// One message per writable key whose value the converter reports differently from what was
// sent (compared as the bytes of its frame).
QStringList Differences(const protocol::ConverterReport &sent, const protocol::ConverterReport &reported);
