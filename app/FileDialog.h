#pragma once

#include <QString>

#include <functional>

class QWidget;

// The one seam for the settings files' dialogs (Qt's own), so that tests can answer them. The
// folder of the last file chosen is offered next time, for as long as the program runs.
namespace FileDialog {

enum Purpose { Save, Open };

// The path chosen, or empty when the operator cancelled.
QString AskForPath(QWidget *parent, Purpose purpose);
// Where the next dialog starts.
QString LastFolder();
void RememberFolderOf(const QString &path);

using Handler = std::function<QString(Purpose purpose, const QString &folder)>;
// Replaces the real dialog (an empty handler restores it).
void setHandler(Handler handler);

} // namespace FileDialog
