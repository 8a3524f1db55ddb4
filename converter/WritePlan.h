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
    QStringList notes;    // what the input gives that is left alone, one line each
};

// A JSON object of keys and values (what read --json prints), read as the window's Open reads
// it (protocol::ReadSettingsFile) and worded for vx3915-ctl. `source` names it in messages.
// Its read-only keys are the unit's own (a backup of another unit has its device_id): they
// are left out, with one note.
void AddJsonObject(SettingsInput &input, const QByteArray &json, const QString &source);
// "KEY=VALUE" of --set; "mac=now" is the MAC of `now`, as Generate MAC makes it.
void AddSetting(SettingsInput &input, const QString &assignment, const QDateTime &now);

// Checks each key's last given value with the window's checks, before any port is opened, and
// adds one problem per refused value. Only a read-only key needs the converter to be checked.
void CheckGivenValues(SettingsInput &input);

// One problem per writable value of the report that the same text given as a value would
// fail (the checks of --set, then its frame's): a value cut short on the line, such as a MAC
// of five parts, which the frame would pad with zeros. Keys the report lacks are left to the
// caller. Pure.
QStringList ReportedValueProblems(const protocol::ConverterReport &report);

// The converter's current settings with the input applied over them, checked whole. A value
// taken over from the converter passes the checks of a given value: it is never sent back
// otherwise.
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
