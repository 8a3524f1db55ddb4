/*
 * Puts the window into its unconnected starting state. The three timers are stopped with their
 * intervals set, and each choice list is filled from its code table with the factory setting
 * selected. The log is emptied, the serial ports are discovered and the first one is chosen, and
 * the setting buttons are disabled.
 */
#include "app/Form1.h"

#include "app/LogPane.h"
#include "app/PortDiscovery.h"
#include "protocol/CodeTables.h"
#include "protocol/FactorySettings.h"

#include <QComboBox>
#include <QTimer>

#include <string_view>

namespace {

// Entries in table order, the factory choice selected.
template <typename Table> void FillList(QComboBox *list, const Table &table, std::string_view selected)
{
    list->addItems(protocol::TextsOf(table));
    // findText gives -1 when the factory text is not in the list, which leaves the list with no
    // choice.
    list->setCurrentIndex(list->findText(protocol::TextOf(selected)));
}

// Only stops the timer and sets its interval; it stays stopped until something starts it.
void DisableTimer(QTimer *timer, int intervalMs)
{
    timer->stop();
    timer->setInterval(intervalMs);
}

} // namespace

void Form1::Load()
{
    connected = false;
    DisableTimer(Timer1, 500);
    DisableTimer(Timer4, 200);
    DisableTimer(Timer5, 10);
    const protocol::FactorySettings &factory = protocol::factorySettings;
    FillList(JiaoYan, protocol::parityTable, factory.parity);
    txtRev->setText(QString());
    DiscoverPorts(*this);
    // On an empty port list, -1 leaves no port chosen.
    com->setCurrentIndex(com->count() > 0 ? 0 : -1);
    // The host link starts at the converter's factory speed and parity.
    FillList(Bps, protocol::speedTable, factory.speed);
    FillList(Parity, protocol::parityTable, factory.parity);
    FillList(protocal, protocol::protocolTable, factory.protocol);
    FillList(UserBtl, protocol::speedTable, factory.speed);
    DisableSettingButtons();
    handshakeTimedOut = false;
}
