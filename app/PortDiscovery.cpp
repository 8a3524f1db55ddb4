#include "app/PortDiscovery.h"

#include "app/Form1.h"
#include "app/LogPane.h"
#include "serial/PortMap.h"

#include <QComboBox>
#include <QTextDocument>

void DiscoverPorts(Form1 &form)
{
    const QList<int> present = PresentPorts();
    for (const int n : present) {
        InsertPortEntry(form.com, form.com->count(), n);
        form.AppendLog(PortEntryText(n) + QStringLiteral("\r\n"));
    }
    if (!present.isEmpty()) {
        form.AppendLog(QStringLiteral("detected."));
        return;
    }
    form.txtRev->setText(QStringLiteral("Did not detect any COM PORT."));
    form.AppendLog(QStringLiteral("\r\nPlease check the hardware and restart this program."));
    form.DisableConnectControls();
}

void InsertPortEntry(QComboBox *list, int index, int n)
{
    list->insertItem(index, PortEntryText(n));
    // The adapter's description comes from the device: a tooltip that looks like markup
    // would be shown as rich text.
    list->setItemData(index, Qt::convertFromPlainText(PortDescription(n)), Qt::ToolTipRole);
}
