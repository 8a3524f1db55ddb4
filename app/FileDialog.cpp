/*
 * Asks for a settings file path through Qt's dialogs or, once a test has set one, through a
 * handler given the purpose and the start folder. Any non-empty answer makes that file's folder
 * the next start folder, which begins as the home folder.
 */
#include "app/FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

FileDialog::Handler &CurrentHandler()
{
    static FileDialog::Handler handler;
    return handler;
}

QString &Folder()
{
    static QString folder = QDir::homePath();
    return folder;
}

const QString filter = QStringLiteral("Settings files (*.json);;All files (*)");

} // namespace

namespace FileDialog {

QString LastFolder()
{
    return Folder();
}

void RememberFolderOf(const QString &path)
{
    Folder() = QFileInfo(path).absolutePath();
}

void setHandler(Handler handler)
{
    CurrentHandler() = std::move(handler);
}

QString AskForPath(QWidget *parent, Purpose purpose)
{
    QString path;
    // A set handler stands in for both dialogs; its answer updates the folder like a chosen file.
    if (CurrentHandler()) {
        path = CurrentHandler()(purpose, LastFolder());
    } else if (purpose == Save) {
        // A dialog object rather than the static call, so a default suffix can be set: typing
        // office saves office.json.
        QFileDialog dialog(parent, QStringLiteral("Save settings"), LastFolder(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("json"));
        dialog.selectFile(QStringLiteral("vx3915-settings.json"));
        // Cancelling leaves path empty, and the folder is not changed.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().constFirst();
    } else {
        path = QFileDialog::getOpenFileName(parent, QStringLiteral("Open settings"), LastFolder(), filter);
    }
    if (!path.isEmpty())
        RememberFolderOf(path);
    return path;
}

} // namespace FileDialog
