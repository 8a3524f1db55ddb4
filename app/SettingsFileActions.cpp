/*
 * Connects the settings-file functions to the window. Two shortcuts and a right-click menu ask for
 * a path through FileDialog, then save or open. An event filter catches one local .json file
 * dragged onto the window, or onto any child that takes drops, and opens it directly. The reading
 * and writing itself is left to SaveSettingsFile and OpenSettingsFile. AddSettingsFileActions must
 * run after the child widgets exist, because the filter goes only onto children found at that
 * moment.
 */
#include "app/SettingsFileActions.h"

#include "app/FileDialog.h"
#include "app/Form1.h"
#include "app/SettingsFile.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>
#include <QUrl>

namespace {

// The one local .json file a drag carries, or empty.
QString DroppedSettingsFile(const QMimeData *data)
{
    // Anything but exactly one URL naming a local file is refused. A drag of two files or of a web
    // link therefore yields empty and falls through to the default handling.
    if (data == nullptr || data->urls().size() != 1 || !data->urls().constFirst().isLocalFile())
        return {};
    const QString path = data->urls().constFirst().toLocalFile();
    // The suffix test ignores case: "backup.JSON" is taken, "backup.txt" is not.
    return path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive) ? path : QString();
}

// Takes a dropped settings file on the window, wherever it lands.
class SettingsFileDrop : public QObject
{
public:
    // With the form as its parent, the filter is destroyed with the window, so installing it needs
    // no separate delete.
    explicit SettingsFileDrop(Form1 &form)
        : QObject(&form)
        , form_(form)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Both enter and move must be accepted, or the cursor shows a refused drop and no Drop
        // event follows.
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto *drag = static_cast<QDropEvent *>(event);
            if (DroppedSettingsFile(drag->mimeData()).isEmpty())
                return QObject::eventFilter(watched, event);
            // Returning true keeps the widget under the cursor, such as a line edit, from taking
            // the drag itself.
            drag->acceptProposedAction();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            const QString path = DroppedSettingsFile(drop->mimeData());
            if (path.isEmpty())
                return QObject::eventFilter(watched, event);
            drop->acceptProposedAction();
            // The folder is remembered before opening, so the next dialog starts there even when
            // the file turns out unreadable.
            FileDialog::RememberFolderOf(path);
            OpenSettingsFile(form_, path);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Form1 &form_;
};

void OfferMenu(Form1 &form, QWidget *area)
{
    area->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built fresh on each request and runs modally at the click point, mapped to
    // screen coordinates. The key sequence given to each action is shown beside its text.
    QObject::connect(area, &QWidget::customContextMenuRequested, area, [&form, area](const QPoint &at) {
        QMenu menu(area);
        menu.addAction(QStringLiteral("Save settings…"), QKeySequence::Save, &form, [&form] { SaveSettingsAs(form); });
        menu.addAction(QStringLiteral("Open settings…"), QKeySequence::Open, &form, [&form] { OpenSettingsFrom(form); });
        menu.exec(area->mapToGlobal(at));
    });
}

} // namespace

void SaveSettingsAs(Form1 &form)
{
    // An empty path means the dialog was cancelled, and nothing is saved.
    const QString path = FileDialog::AskForPath(&form, FileDialog::Save);
    if (!path.isEmpty())
        SaveSettingsFile(form, path);
}

void OpenSettingsFrom(Form1 &form)
{
    const QString path = FileDialog::AskForPath(&form, FileDialog::Open);
    if (!path.isEmpty())
        OpenSettingsFile(form, path);
}

void AddSettingsFileActions(Form1 &form)
{
    // Parented to the form, each shortcut fires wherever the focus is inside the window.
    auto *save = new QShortcut(QKeySequence::Save, &form);
    QObject::connect(save, &QShortcut::activated, &form, [&form] { SaveSettingsAs(form); });
    auto *open = new QShortcut(QKeySequence::Open, &form);
    QObject::connect(open, &QShortcut::activated, &form, [&form] { OpenSettingsFrom(form); });
    // The Settings frame's fields sit on Setup, which covers the frame.
    for (QWidget *area : {static_cast<QWidget *>(form.Frame2), form.Setup, static_cast<QWidget *>(form.Frame_ClientSetting)})
        OfferMenu(form, area);
    // A file dropped on a field would otherwise become its text.
    form.setAcceptDrops(true);
    auto *drop = new SettingsFileDrop(form);
    form.installEventFilter(drop);
    // Only children that already accept drops, such as line edits, would take the file themselves.
    // The others pass drops up to the form, whose own filter catches them.
    for (QWidget *child : form.findChildren<QWidget *>()) {
        if (child->acceptDrops())
            child->installEventFilter(drop);
    }
}
