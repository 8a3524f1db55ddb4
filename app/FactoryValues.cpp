#include "app/FactoryValues.h"

#include "app/Form1.h"
#include "app/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

void LoadFactoryValues(Form1 &form)
{
    form.mcuIP->setText(QStringLiteral("192.168.1.3"));
    form.GateIP->setText(QStringLiteral("192.168.1.0"));
    form.mcuZWYM->setText(QStringLiteral("255.255.255.0"));
    form.LocalPort->setText(QStringLiteral("8080"));
    form.protocal->setCurrentIndex(1); // TCP
    form.mcuMAC->setText(QStringLiteral("12-11-02-23-28-08"));
    form.UserBtl->setCurrentIndex(3); // 9600
    form.JiaoYan->setCurrentIndex(0); // None
    form.RstTime->setText(QStringLiteral("4320"));
    form.ServerIP->setText(QStringLiteral("192.168.1.8"));
    form.ServerPort->setText(QStringLiteral("8080"));
    form.EnableServer->setChecked(false);
}

void cmdRestore_Click(Form1 &form)
{
    // The title is the product's own spelling.
    if (MessageBox::Show(QStringLiteral("Restore Setting?"), MessageBox::OkCancel, QStringLiteral("Resotre"))
        == MessageBox::Cancel)
        return;
    LoadFactoryValues(form);
    form.AppendLog(QStringLiteral("\r\nSettings Restored. "));
}
