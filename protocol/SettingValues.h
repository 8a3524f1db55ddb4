#pragma once

#include "protocol/Report.h"
#include "protocol/SettingsTable.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

// A setting's value as a settings file (vx3915-ctl's JSON, the window's Save and Open) and a
// command line spell it: strings for addresses, MAC and list entries, numbers for ports, minutes
// and the speed, true or false for the client mode.
namespace protocol {

// A key's value, in the form the report gives it (text, list entry text, or a tick), or the
// reason it cannot be one.
struct ValueOrProblem {
    FieldUpdate value;
    QString problem;
    bool refused() const { return !problem.isEmpty(); }
};

// From a JSON value of a settings file.
ValueOrProblem ValueFromJson(const Setting &key, const QJsonValue &json);
// From a typed text, as in --set KEY=VALUE.
ValueOrProblem ValueFromText(const Setting &key, const QString &text);

// The value as a settings file holds it, and the plain text of a "key: value" line.
QJsonValue JsonOf(const Setting &key, const FieldUpdate &value);
// One JSON value as compact text. (QJsonObject would sort an object's keys; the settings
// table's order reads better, so objects are written member by member.)
QByteArray JsonText(const QJsonValue &value);
QString PlainTextOf(const Setting &key, const FieldUpdate &value);

} // namespace protocol
