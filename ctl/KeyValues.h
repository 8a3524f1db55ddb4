#pragma once

#include "ctl/SettingKeys.h"
#include "protocol/Report.h"

#include <QJsonValue>
#include <QString>

// A key's value, in the form the report gives it (text, list entry text, or a tick), or the
// reason it cannot be one.
struct ValueOrProblem {
    protocol::FieldUpdate value;
    QString problem;
    bool refused() const { return !problem.isEmpty(); }
};

// From a JSON value of the file: strings for addresses, MAC and list entries, numbers for
// ports, minutes and the speed, true or false for client_mode.
ValueOrProblem ValueFromJson(const SettingKey &key, const QJsonValue &json);
// From the text of --set KEY=VALUE.
ValueOrProblem ValueFromText(const SettingKey &key, const QString &text);

// The value as read prints it: JSON, and the plain text of a "key: value" line.
QJsonValue JsonOf(const SettingKey &key, const protocol::FieldUpdate &value);
QString PlainTextOf(const SettingKey &key, const protocol::FieldUpdate &value);
