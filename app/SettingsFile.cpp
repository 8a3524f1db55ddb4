#include "app/SettingsFile.h"

#include "app/Form1.h"
#include "app/MessageBox.h"
#include "app/SettingsForm.h"
#include "protocol/SettingValues.h"
#include "protocol/SettingsFile.h"
#include "protocol/SettingsTable.h"
#include "serial/EscapedText.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

struct FileText {
    QByteArray bytes;
    QString problem;
};

// Only a regular file, and only so much of it: a FIFO or a device chosen by mistake must not
// hang or flood the window.
FileText ReadSettingsText(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {{}, QStringLiteral("the file does not exist")};
    if (!info.isFile())
        return {{}, QStringLiteral("it is not a regular file")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("it cannot be read: %1").arg(file.errorString())};
    const QByteArray bytes = file.read(protocol::settingsFileAtMost + 1);
    if (bytes.size() > protocol::settingsFileAtMost)
        return {{}, QStringLiteral("it is larger than 1 MiB, far more than a settings file")};
    return {bytes, QString()};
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
        text.problem.isEmpty() ? protocol::ReadSettingsFile(text.bytes) : protocol::SettingsFileContent{{}, {text.problem}};
    if (!content.problems.isEmpty()) {
        MessageBox::Show(QStringLiteral("%1 was not opened; the form is unchanged:\n")
                             .arg(EscapeControlCharacters(QFileInfo(path).fileName()))
                         + content.problems.join(QLatin1Char('\n')));
        return false;
    }
    ShowSettings(form, content.values);
    return true;
}
