#include "app/Form1.h"

#include "app/LogPane.h"
#include "app/PortDiscovery.h"

#include <QComboBox>
#include <QStringList>
#include <QTimer>

namespace {

const QStringList &SpeedList()
{
    static const QStringList speeds = {
        QStringLiteral("1200"),  QStringLiteral("2400"),  QStringLiteral("4800"),
        QStringLiteral("9600"),  QStringLiteral("14400"), QStringLiteral("19200"),
        QStringLiteral("38400"), QStringLiteral("57600"), QStringLiteral("115200")};
    return speeds;
}

const QStringList &ParityList()
{
    static const QStringList parities = {QStringLiteral("None"), QStringLiteral("Even"), QStringLiteral("Odd")};
    return parities;
}

void FillList(QComboBox *list, const QStringList &entries, int selected)
{
    list->addItems(entries);
    list->setCurrentIndex(selected);
}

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
    FillList(JiaoYan, ParityList(), 0);
    txtRev->setText(QString());
    DiscoverPorts(*this);
    com->setCurrentIndex(com->count() > 0 ? 0 : -1);
    FillList(Bps, SpeedList(), 3);
    FillList(Parity, ParityList(), 0);
    FillList(protocal, {QStringLiteral("UDP"), QStringLiteral("TCP")}, 1);
    FillList(UserBtl, SpeedList(), 3);
    DisableSettingButtons();
    handshakeTimedOut = false;
}
