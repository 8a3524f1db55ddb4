/*
 * Turns what write is given into a checked plan. AddJsonObject and AddSetting collect updates and
 * problem lines into SettingsInput. CheckGivenValues frames each key's last value before the port
 * is opened, and PlanWrite lays the input over the converter's report and builds one frame per
 * writable setting. ReportedValueProblems and Differences judge values through the same frame
 * building, so a value is refused or changed by the bytes it would send. Each problem reads key,
 * shown value, then reason.
 */
#include "converter/WritePlan.h"

#include "converter/SettingFrames.h"
#include "protocol/GeneratedMac.h"
#include "protocol/ListEntries.h"
#include "protocol/SettingValues.h"
#include "protocol/SettingsFile.h"
#include "protocol/SettingsTable.h"
#include "protocol/Wording.h"
#include "serial/Printable.h"

#include <QJsonValue>

#include <algorithm>

namespace {

using protocol::ConverterReport;
using protocol::FieldUpdate;

// A value as a message shows it: quoted when a string, cut to a readable length and escaped,
// since it may come from anywhere.
QString Quoted(const QJsonValue &value)
{
    if (value.isString())
        return QLatin1Char('"') + Echoed(value.toString()) + QLatin1Char('"');
    // Numbers, booleans, arrays and objects keep their JSON spelling, so true shows unquoted.
    return Echoed(QString::fromUtf8(protocol::JsonText(value)));
}

QString Shown(const protocol::Setting &key, const FieldUpdate *value)
{
    if (value == nullptr)
        return QStringLiteral("nothing");
    // A flag shows its checked state as JSON true or false; any other kind shows its text.
    return Quoted(key.kind == protocol::ValueKind::Flag ? QJsonValue(value->checked) : QJsonValue(value->value));
}

QString ProblemText(const QString &key, const QString &shownValue, const QString &reason)
{
    return QStringLiteral("%1 %2: %3").arg(key, shownValue, reason);
}

QString UnknownKey()
{
    // Lists every key name the settings table knows, comma-separated.
    return QStringLiteral("unknown key (the keys are %1)").arg(protocol::SettingNames().join(QStringLiteral(", ")));
}

// Why `value`, read from the converter, may not be sent back; empty when it may.
QString ReportedValueRefusal(const protocol::Setting &key, const FieldUpdate &value)
{
    // A reported value must first pass the text check a --set value gets, then frame building; the
    // first refusal found is returned.
    const protocol::ValueOrProblem given = protocol::ValueFromText(key, protocol::PlainTextOf(key, value));
    if (given.refused())
        return given.problem;
    return FrameOf(key, value).refusal;
}

bool IsGiven(const SettingsInput &input, protocol::ReportField field)
{
    // True when any update names the field, not only the last one.
    return std::any_of(input.updates.begin(), input.updates.end(),
                       [field](const FieldUpdate &update) { return update.field == field; });
}

void Add(SettingsInput &input, const QString &name, const QString &shown, const protocol::ValueOrProblem &parsed)
{
    if (parsed.refused())
        input.problems << ProblemText(name, shown, parsed.problem);
    else
        input.updates << parsed.value;
}

} // namespace

void AddJsonObject(SettingsInput &input, const QByteArray &json, const QString &source)
{
    const protocol::SettingsFileContent content = protocol::ReadSettingsFile(json);
    // A file that is not JSON, or not an object, yields exactly one problem and no keys.
    switch (content.shape) {
    case protocol::SettingsFileContent::Shape::NotJson:
        input.problems
            << QStringLiteral("%1: not JSON: %2 at byte %3").arg(source, content.jsonError).arg(content.jsonErrorByte);
        return;
    case protocol::SettingsFileContent::Shape::NotObject:
        input.problems << QStringLiteral("%1: expected one JSON object of keys and values").arg(source);
        return;
    case protocol::SettingsFileContent::Shape::Object: break;
    }
    for (const QString &key : content.repeatedKeys)
        input.problems << QStringLiteral("%1: the key %2 is given more than once").arg(source, Echoed(key));
    QStringList kept;
    // Read-only keys never reach updates, so PlanWrite never compares them with the converter.
    for (const protocol::SettingsFileEntry &entry : content.entries) {
        if (entry.setting == nullptr)
            input.problems << ProblemText(Echoed(entry.key), Quoted(entry.json), UnknownKey());
        else if (!entry.setting->writable)
            kept << QLatin1String(entry.setting->name);
        else
            Add(input, entry.key, Quoted(entry.json), entry.value);
    }
    // In the settings table's order, as read --json lists them.
    QStringList inOrder;
    // Rebuilds kept in the table's order, once per key: a read-only key given twice is named once.
    for (const protocol::Setting &setting : protocol::Settings()) {
        if (kept.contains(QLatin1String(setting.name)))
            inOrder << QLatin1String(setting.name);
    }
    kept = inOrder;
    // One key is called "it" in the note; two or more are called "them".
    if (!kept.isEmpty())
        input.notes << QStringLiteral("%1: %2 left as the converter has %3 (read-only).")
                           .arg(source, JoinedWithAnd(kept), kept.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));
}

void AddSetting(SettingsInput &input, const QString &assignment, const QDateTime &now)
{
    // Without '=', indexOf gives -1, so both name and text become the whole assignment.
    const qsizetype equals = assignment.indexOf(QLatin1Char('='));
    const QString name = assignment.left(equals);
    QString text = assignment.mid(equals + 1);
    const protocol::Setting *key = protocol::FindSetting(name);
    if (key == nullptr) {
        input.problems << ProblemText(Echoed(name), Quoted(text), UnknownKey());
        return;
    }
    // Only the MAC key and only the exact lowercase text "now" are replaced; any other value is
    // checked as typed.
    if (key->field == protocol::ReportField::Mac && text == QLatin1String("now"))
        text = protocol::GeneratedMacText(now);
    Add(input, name, Quoted(text), protocol::ValueFromText(*key, text));
}

void CheckGivenValues(SettingsInput &input)
{
    // The last value of a key is the one that would be sent.
    for (qsizetype i = 0; i < input.updates.size(); ++i) {
        const FieldUpdate &update = input.updates[i];
        // A value a later update of the same field overrides is skipped: with mac=a then mac=b,
        // only b is framed, so a refused a raises no problem.
        const bool overridden = std::any_of(input.updates.begin() + i + 1, input.updates.end(),
                                            [&update](const FieldUpdate &later) { return later.field == update.field; });
        const protocol::Setting &key = protocol::SettingOf(update.field);
        if (overridden || !key.writable)
            continue;
        const protocol::FrameOrRefusal built = FrameOf(key, update);
        if (built.refused())
            input.problems << ProblemText(QLatin1String(key.name), Shown(key, &update), built.refusal);
    }
}

QStringList ReportedValueProblems(const ConverterReport &report)
{
    QStringList problems;
    for (const protocol::Setting &key : protocol::WritableSettings()) {
        const FieldUpdate *value = report.find(key.field);
        if (value == nullptr)
            continue;
        if (const QString refusal = ReportedValueRefusal(key, *value); !refusal.isEmpty())
            problems << ProblemText(QLatin1String(key.name), Shown(key, value), refusal);
    }
    return problems;
}

WritePlan PlanWrite(const ConverterReport &current, const SettingsInput &input)
{
    WritePlan plan;
    plan.problems = input.problems;
    // Starts from the whole report, so a writable key the input does not give keeps the
    // converter's value.
    plan.settings = current;
    for (const FieldUpdate &update : input.updates) {
        const protocol::Setting &key = protocol::SettingOf(update.field);
        if (key.writable) {
            plan.settings.apply(update);
            continue;
        }
        const FieldUpdate *reported = current.find(update.field);
        // A read-only key given with exactly the reported value passes silently. Any other value
        // is a problem, and so is a key the report lacks, which shows as "nothing".
        if (reported == nullptr || reported->value != update.value)
            plan.problems << ProblemText(QLatin1String(key.name), Shown(key, &update),
                                         QStringLiteral("read-only, and the converter reports %1").arg(Shown(key, reported)));
    }
    for (const protocol::Setting &key : protocol::WritableSettings()) {
        const FieldUpdate *value = plan.settings.find(key.field);
        // Every continue and the refusal branch add a problem, so with no problems the plan holds
        // one frame per writable key.
        if (value == nullptr) {
            plan.problems << QStringLiteral("%1: the converter did not report it; give its value").arg(QLatin1String(key.name));
            continue;
        }
        // A value taken over from the converter must also pass the --set text check; a given value
        // already went through Add.
        if (!IsGiven(input, key.field)) {
            if (const QString refusal = ReportedValueRefusal(key, *value); !refusal.isEmpty()) {
                plan.problems << ProblemText(QLatin1String(key.name), Shown(key, value), refusal);
                continue;
            }
        }
        const protocol::FrameOrRefusal built = FrameOf(key, *value);
        if (built.refused())
            plan.problems << ProblemText(QLatin1String(key.name), Shown(key, value), built.refusal);
        else
            plan.frames << built.frame;
    }
    // next is filled only for a plan without problems; a text outside its list gives code 0.
    if (plan.problems.isEmpty()) {
        const auto code = [&plan](protocol::ReportField field, protocol::ListKind list) {
            return protocol::CodeOfTextIgnoringCase(list, plan.settings.find(field)->value).value_or(0);
        };
        plan.next = {code(protocol::ReportField::BaudRate, protocol::ListKind::Speed),
                     code(protocol::ReportField::Parity, protocol::ListKind::Parity)};
    }
    return plan;
}

QStringList Differences(const ConverterReport &sent, const ConverterReport &reported)
{
    QStringList differences;
    for (const protocol::Setting &key : protocol::WritableSettings()) {
        const FieldUpdate *before = sent.find(key.field);
        const FieldUpdate *after = reported.find(key.field);
        // A key not sent is skipped. One sent but missing from the new report is a difference,
        // because SameFrame is false for a null value.
        if (before == nullptr)
            continue;
        if (!SameFrame(key, after, *before))
            differences << QStringLiteral("%1: sent %2, the converter reports %3")
                               .arg(QLatin1String(key.name), Shown(key, before), Shown(key, after));
    }
    return differences;
}
