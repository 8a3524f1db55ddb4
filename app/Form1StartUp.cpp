#include "app/Form1.h"

#include "app/LogPane.h"
#include "app/PortDiscovery.h"
#include "protocol/CodeTables.h"
#include "protocol/SettingsTable.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {

// Entries in table order, the factory choice selected.
template <typename Table> void FillList(QComboBox *list, const Table &table, protocol::ReportField factory)
{
    list->addItems(protocol::TextsOf(table));
    list->setCurrentIndex(list->findText(protocol::FactoryValue(factory).value));
}

} // namespace

void Form1::Show()
{
    if (!loaded_) {
        loaded_ = true;
        Load();
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
}

bool Form1::loaded() const
{
    return loaded_;
}

void Form1::Load()
{
    connected = false;
    // Their intervals are set where the window is joined to its workflows (MakeMainWindow).
    Timer1->stop();
    Timer4->stop();
    Timer5->stop();
    using protocol::ReportField;
    FillList(JiaoYan, protocol::parityTable, ReportField::Parity);
    txtRev->setText(QString());
    DiscoverPorts(*this);
    com->setCurrentIndex(com->count() > 0 ? 0 : -1);
    // The host link starts at the converter's factory speed and parity.
    FillList(Bps, protocol::speedTable, ReportField::BaudRate);
    FillList(Parity, protocol::parityTable, ReportField::Parity);
    FillList(protocal, protocol::protocolTable, ReportField::Protocol);
    FillList(UserBtl, protocol::speedTable, ReportField::BaudRate);
    DisableSettingButtons();
    handshakeTimedOut = false;
}
