/*
 * Chains the window's controls into one Tab sequence, linking each pair in the order the list
 * gives.
 */
#include "app/TabOrder.h"

#include "app/Form1.h"
#include "app/LogPane.h" // txtRev in the chain

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <iterator>

void SetTabOrder(Form1 &form)
{
    QWidget *const order[] = {
        form.com,
        form.cmdOpenPort,
        form.mcuIP,
        form.GateIP,
        form.mcuZWYM,
        form.LocalPort,
        form.RstTime,
        form.mcuMAC,
        form.cmdMacAddress,
        form.protocal,
        form.UserBtl,
        form.JiaoYan,
        form.ServerIP,
        form.ServerPort,
        form.EnableServer,
        form.cmdRestore,
        form.cmdRead,
        form.cmdSetAll,
        form.txtRev,
        form.cmdClearText,
    };
    // Starting at 1 links each entry to the one before it: twenty controls give nineteen calls,
    // from com to cmdClearText.
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
