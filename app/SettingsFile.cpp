#include "app/SettingsFile.h"

#include "app/Form1.h"
#include "app/MessageBox.h"
#include "app/SettingsForm.h"
#include "protocol/SettingValues.h"
#include "protocol/SettingsFile.h"
#include "protocol/SettingsTable.h"
#include "serial/EscapedText.h"
#include "serial/OutsideFile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

struct FileText {
    QByteArray bytes;
    QString problem;
};

// Only a regular file, and only so much of it: a FIFO or a device chosen by mistake must not
// hang or flood the window. The operator chose it, so a link to it is followed.
FileText ReadSettingsText(const QString &path)
{
    const OutsideFile file = ReadOutsideFile(path, {.atMost = protocol::settingsFileAtMost, .followLinks = true});
    switch (file.state) {
    case OutsideFile::State::Read: return {file.bytes, QString()};
    case OutsideFile::State::Missing: return {{}, QStringLiteral("the file does not exist")};
    case OutsideFile::State::NotRegular: return {{}, QStringLiteral("it is not a regular file")};
    case OutsideFile::State::TooLarge:
        return {{}, QStringLiteral("it is larger than 1 MiB, far more than a settings file")};
    // The window asks no stop: its reads never wait.
    case OutsideFile::State::Stopped:
    case OutsideFile::State::Unreadable: break;
    }
    return {{}, QStringLiteral("it cannot be read: %1").arg(file.systemError)};
}

// Keys from a file are quoted in problems as JSON writes them, cut to a readable length.
constexpr qsizetype LongestQuotedKey = 40;

QString QuotedKey(const QString &key)
{
    // JSON escapes only the characters below 0x20; a right-to-left override would still turn
    // the message around.
    const QString quoted = EscapeControlCharacters(QString::fromUtf8(protocol::JsonText(key.left(LongestQuotedKey))));
    return key.size() > LongestQuotedKey ? quoted.chopped(1) + QStringLiteral("…\"") : quoted;
}

// No one types a NUL or a direction override into a field: such a value is not a setting
// that was edited by hand, and vx3915-ctl would refuse it too.
bool HoldsHiddenCharacter(const QString &value)
{
    return std::any_of(value.cbegin(), value.cend(), [](QChar c) { return IsHiddenCharacter(c.unicode()); });
}

// Every reason the file cannot be taken, in the window's words; empty when it can. A read-only
// key is passed over whatever its value: what the converter says about itself is nothing to set.
QStringList ProblemsOf(const protocol::SettingsFileContent &content)
{
    switch (content.shape) {
    case protocol::SettingsFileContent::Shape::NotJson:
        return {QStringLiteral("it is not JSON: %1 at character %2")
                    .arg(content.jsonError)
                    .arg(content.jsonErrorCharacter)};
    case protocol::SettingsFileContent::Shape::NotObject:
        return {QStringLiteral("it holds no JSON object of settings")};
    case protocol::SettingsFileContent::Shape::Object: break;
    }
    QStringList problems;
    for (const QString &key : content.repeatedKeys)
        problems << QStringLiteral("the key %1 is given more than once").arg(QuotedKey(key));
    for (const protocol::SettingsFileEntry &entry : content.entries) {
        if (entry.setting == nullptr)
            problems << QStringLiteral("unknown key %1").arg(QuotedKey(entry.key));
        else if (entry.setting->writable && entry.value.refused())
            problems << QStringLiteral("%1: %2").arg(QLatin1String(entry.setting->name), entry.value.problem);
        else if (entry.setting->writable && HoldsHiddenCharacter(entry.value.value.value))
            problems << QStringLiteral("%1: a control character in \"%2\"")
                            .arg(QLatin1String(entry.setting->name), EscapeControlCharacters(entry.value.value.value));
    }
    return problems;
}

// The writable keys' values of a file that can be taken.
QList<protocol::FieldUpdate> WritableValues(const protocol::SettingsFileContent &content)
{
    QList<protocol::FieldUpdate> values;
    for (const protocol::SettingsFileEntry &entry : content.entries) {
        if (entry.setting != nullptr && entry.setting->writable)
            values << entry.value.value;
    }
    return values;
}

} // namespace

bool SaveSettingsFile(Form1 &form, const QString &path)
{
    const protocol::ConverterReport settings = SettingsOfForm(form);
    // A value the file cannot hold as its type would not open again, here or in vx3915-ctl.
    QStringList problems;
    for (const protocol::Setting &setting : protocol::WritableSettings()) {
        const protocol::FieldUpdate &value = *settings.find(setting.field);
        const protocol::ValueOrProblem again = protocol::ValueFromJson(setting, protocol::JsonOf(setting, value));
        if (again.refused())
            problems << QStringLiteral("%1: %2").arg(CaptionOf(form, setting.field), again.problem);
    }
    if (!problems.isEmpty()) {
        MessageBox::Show(QStringLiteral("The settings were not saved:\n") + problems.join(QLatin1Char('\n')));
        return false;
    }
    QSaveFile file(path);
    const QByteArray text = protocol::SettingsFileText(settings);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        MessageBox::Show(
            QStringLiteral("The settings were not saved to %1: %2").arg(EscapeControlCharacters(path), file.errorString()));
        return false;
    }
    form.AppendLog(QStringLiteral("\r\nSettings saved to ") + EscapeControlCharacters(path));
    return true;
}

bool OpenSettingsFile(Form1 &form, const QString &path)
{
    const FileText text = ReadSettingsText(path);
    const protocol::SettingsFileContent content =
        text.problem.isEmpty() ? protocol::ReadSettingsFile(text.bytes) : protocol::SettingsFileContent{};
    const QStringList problems = text.problem.isEmpty() ? ProblemsOf(content) : QStringList{text.problem};
    if (!problems.isEmpty()) {
        MessageBox::Show(QStringLiteral("%1 was not opened; the form is unchanged:\n")
                             .arg(EscapeControlCharacters(QFileInfo(path).fileName()))
                         + problems.join(QLatin1Char('\n')));
        return false;
    }
    ShowSettings(form, WritableValues(content));
    form.AppendLog(QStringLiteral("\r\nSettings opened from ") + EscapeControlCharacters(path) + QStringLiteral(" (not sent)"));
    return true;
}
