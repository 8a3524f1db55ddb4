#include "app/PortListWatch.h"

#include "app/Form1.h"
#include "app/PortDiscovery.h"
#include "serial/DeviceFolderWatch.h"
#include "serial/HostLink.h"
#include "serial/PortMap.h"

#include <QComboBox>
#include <QEvent>
#include <QTimer>

namespace {

// udev makes a node, then its links, group and mode: one look after the burst.
constexpr int settleMs = 150;

} // namespace

PortListWatch::PortListWatch(Form1 &form)
    : QObject(&form)
    , form_(form)
    , list_(form.com)
{
    settle_.setSingleShot(true);
    settle_.setInterval(settleMs);
    connect(&settle_, &QTimer::timeout, this, &PortListWatch::Update);
    auto *folder = new DeviceFolderWatch(PortDeviceFolder(), this);
    connect(folder, &DeviceFolderWatch::changed, &settle_, qOverload<>(&QTimer::start));
    list_->installEventFilter(this);
}

bool PortListWatch::WorkflowRuns() const
{
    // Connect, Read and Send disable the list; an empty list is disabled with nothing running.
    return !form_.com->isEnabled() && form_.com->count() > 0;
}

bool PortListWatch::eventFilter(QObject *watched, QEvent *event)
{
    // Only the list is looked at here: its last events come while the window is being
    // destroyed, when the window's own members are gone.
    if (watched == list_ && event->type() == QEvent::EnabledChange && pending_ && list_->isEnabled())
        settle_.start();
    return QObject::eventFilter(watched, event);
}

void PortListWatch::Update()
{
    if (!form_.loaded())
        return;
    if (WorkflowRuns()) {
        pending_ = true;
        return;
    }
    pending_ = false;
    QComboBox *list = form_.com;
    const QList<int> present = PresentPorts();
    const bool hadNone = list->count() == 0;
    const QString selected = list->currentText();

    for (int index = list->count() - 1; index >= 0; --index) {
        const int n = PortNumberOfEntry(list->itemText(index));
        if (present.contains(n))
            continue;
        list->removeItem(index);
        form_.AppendLog(QStringLiteral("\r\n") + PortEntryText(n) + QStringLiteral(" disappeared."));
    }
    for (const int n : present) {
        int index = 0;
        while (index < list->count() && PortNumberOfEntry(list->itemText(index)) < n)
            ++index;
        if (index < list->count() && PortNumberOfEntry(list->itemText(index)) == n)
            continue;
        InsertPortEntry(list, index, n);
        form_.AppendLog(QStringLiteral("\r\n") + PortEntryText(n) + QStringLiteral(" appeared."));
    }

    const int kept = list->findText(selected);
    list->setCurrentIndex(kept >= 0 ? kept : (list->count() > 0 ? 0 : -1));
    // The next Connect goes to another port, maybe another converter: never silently.
    if (kept < 0 && !selected.isEmpty() && list->count() > 0)
        form_.AppendLog(QStringLiteral("\r\n") + list->currentText() + QStringLiteral(" is selected now."));
    if (hadNone && list->count() > 0)
        form_.EnableConnectControls();
    else if (!hadNone && list->count() == 0)
        form_.DisableConnectControls();
}

void StartPortListWatch(Form1 &form)
{
    new PortListWatch(form);
}
