#include "app/PortDiscovery.h"

#include "app/Form1.h"
#include "app/LogPane.h"
#include "serial/PortMap.h"

#include <QComboBox>
#include <QTextDocument>

void DiscoverPorts(Form1 &form)
{
    int found = 0;
    for (int n = FirstPortNumber; n <= LastPortNumber; ++n) {
        if (!PortExists(n))
            continue;
        form.com->addItem(PortEntryText(n));
        // The adapter's description comes from the device: a tooltip that looks like markup
        // would be shown as rich text.
        form.com->setItemData(form.com->count() - 1, Qt::convertFromPlainText(PortDescription(n)),
                              Qt::ToolTipRole);
        ++found;
        form.AppendLog(PortEntryText(n) + QStringLiteral("\r\n"));
    }
    if (found > 0) {
        form.AppendLog(QStringLiteral("detected."));
        return;
    }
    form.txtRev->setText(QStringLiteral("Did not detect any COM PORT."));
    form.AppendLog(QStringLiteral("\r\nPlease check the hardware and restart this program."));
    form.DisableConnectControls();
}
