/*
 * Builds the client-settings group: line edits for the server's address and port, the client check
 * box, and two captions. Each caption is passed the field it names, so the fields are made first.
 */
#include "app/Form1.h"
#include "app/FormBuilders.h"
#include "app/FormLayout.h"
#include "app/Twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

void BuildClientSettingsGroup(Form1 &form)
{
    form.Frame_ClientSetting = new QGroupBox(QStringLiteral("Client settings"), &form);
    form.Frame_ClientSetting->setObjectName(QStringLiteral("Frame_ClientSetting"));
    form.Frame_ClientSetting->setGeometry(TwipsRect(120, 5280, 6375, 1335));
    // Positions given below are relative to the group box, not the window.
    QWidget *group = form.Frame_ClientSetting;

    form.ServerIP = new QLineEdit(group);
    form.ServerIP->setObjectName(QStringLiteral("ServerIP"));
    form.ServerIP->setGeometry(TwipsRect(1200, 360, 1695, 375));

    form.ServerPort = new QLineEdit(group);
    form.ServerPort->setObjectName(QStringLiteral("ServerPort"));
    form.ServerPort->setGeometry(TwipsRect(1200, 840, 1695, 375));

    form.EnableServer = new QCheckBox(QStringLiteral("Converted to the client"), group);
    form.EnableServer->setObjectName(QStringLiteral("EnableServer"));
    form.EnableServer->setGeometry(TwipsRect(3240, 360, 2655, 435));

    // Index 1 is filled before index 0 because rows go top to bottom; index 2 belongs to the
    // settings group and is filled by BuildSettingsGroup.
    form.Label_RstTime[1] = MakeLabel(group, "Label_RstTime(1)", QStringLiteral("Server IP"),
                                      QRect(120, 480, 660, 195), LabelSizing::AutoSize, form.ServerIP);
    form.Label_RstTime[0] = MakeLabel(group, "Label_RstTime(0)", QStringLiteral("Server port"),
                                      QRect(120, 960, 780, 195), LabelSizing::AutoSize, form.ServerPort);
}
