/*
 * Builds the settings group: a Settings group box and, over it, the Setup panel holding two
 * columns of fields with their captions, the MAC button and three lists. MakeField and MakeList
 * each name a control and place it from a twips rectangle. MakeLabel ties each caption to its
 * field, with the unit labels min and bps on the field's right. Fields are made before their
 * captions, since each caption is passed its field. No list gets entries here.
 */
#include "app/Form1.h"
#include "app/FormBuilders.h"
#include "app/FormLayout.h"
#include "app/Twips.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The QRect only carries twip numbers, converted once by TwipsRect.
QLineEdit *MakeField(QWidget *parent, const char *name, QRect twips)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setGeometry(TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return field;
}

// The same as MakeField, for a combo box; the list starts with no entries.
QComboBox *MakeList(QWidget *parent, const char *name, QRect twips)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setGeometry(TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return list;
}

} // namespace

void BuildSettingsGroup(Form1 &form)
{
    form.Frame2 = new QGroupBox(QStringLiteral("Settings"), &form);
    form.Frame2->setObjectName(QStringLiteral("Frame2"));
    form.Frame2->setGeometry(TwipsRect(120, 2280, 6375, 2895));

    // Setup is not a child of Frame2: it lies over the group box's area, drawn above it.
    form.Setup = new QWidget(&form);
    form.Setup->setObjectName(QStringLiteral("Setup"));
    // Setup starts 120 twips right of and 240 below Frame2's corner (240, 2520 against 120, 2280).
    // It is 240 twips narrower and 360 shorter, so it stays inside the frame and below its
    // caption.
    form.Setup->setGeometry(TwipsRect(240, 2520, 6135, 2535));
    // Keeps Setup above Frame2 in the window's stacking order, so its controls are drawn and
    // clicked over the frame.
    form.Setup->raise();
    QWidget *setup = form.Setup;

    // Left column
    form.mcuIP = MakeField(setup, "mcuIP", QRect(1080, 120, 1695, 375));
    // Rows are 480 twips apart (120, 600, 1080, 1560, 2040). Each caption's top is 120 twips lower
    // than its field's (240 against 120), so its text lines up with the field.
    form.GateIP = MakeField(setup, "GateIP", QRect(1080, 600, 1695, 375));
    form.mcuZWYM = MakeField(setup, "mcuZWYM", QRect(1080, 1080, 1695, 375));
    form.LocalPort = MakeField(setup, "LocalPort", QRect(1080, 1560, 1695, 375));
    // RstTime is 1335 twips wide instead of 1695, ending at 2415, which leaves room for the min
    // label at 2520.
    form.RstTime = MakeField(setup, "RstTime", QRect(1080, 2040, 1335, 375));

    form.Label_ConverterIP = MakeLabel(setup, "Label_ConverterIP", QStringLiteral("Converter IP"),
                                       QRect(0, 240, 1080, 180), LabelSizing::AutoSize, form.mcuIP);
    form.Label_Gateway = MakeLabel(setup, "Label_Gateway", QStringLiteral("Gateway"), QRect(0, 720, 975, 255),
                                   LabelSizing::Fixed, form.GateIP);
    form.Label_SubMask = MakeLabel(setup, "Label_SubMask", QStringLiteral("Subnet mask"),
                                   QRect(0, 1200, 990, 180), LabelSizing::AutoSize, form.mcuZWYM);
    form.Label_LocalPort = MakeLabel(setup, "Label_LocalPort", QStringLiteral("Local port"),
                                     QRect(0, 1680, 705, 195), LabelSizing::AutoSize, form.LocalPort);
    form.Label_RstTime[2] = MakeLabel(setup, "Label_RstTime(2)", QStringLiteral("Reset Time"),
                                      QRect(0, 2160, 810, 195), LabelSizing::AutoSize, form.RstTime);
    // The unit label is passed RstTime as well, with RightOfField; screen readers still name
    // RstTime by its Reset Time caption.
    form.Label_min = MakeLabel(setup, "Label_min", QStringLiteral("min"), QRect(2520, 2160, 240, 195),
                               LabelSizing::AutoSize, form.RstTime, LabelSide::RightOfField);

    // Right column
    form.mcuMAC = MakeField(setup, "mcuMAC", QRect(4320, 120, 1695, 375));
    // Built without a helper. It is one of the setting buttons the form disables while Read and
    // Send run.
    form.cmdMacAddress = new QPushButton(QStringLiteral("Generate MAC"), setup);
    form.cmdMacAddress->setObjectName(QStringLiteral("cmdMacAddress"));
    form.cmdMacAddress->setGeometry(TwipsRect(4560, 600, 1215, 375));
    // Lists are 315 twips high, against 375 for the line edits.
    form.protocal = MakeList(setup, "protocal", QRect(4320, 1080, 1695, 315));
    // UserBtl is narrower than the other right-column controls, 1455 twips, with the bps unit
    // label to its right.
    form.UserBtl = MakeList(setup, "UserBtl", QRect(4320, 1560, 1455, 315));
    form.JiaoYan = MakeList(setup, "JiaoYan", QRect(4320, 2040, 1695, 315));

    form.Label_ConverterMAC = MakeLabel(setup, "Label_ConverterMAC", QStringLiteral("Converter MAC"),
                                        QRect(3000, 240, 1170, 180), LabelSizing::AutoSize, form.mcuMAC);
    form.Label_ProtocalType = MakeLabel(setup, "Label_ProtocalType", QStringLiteral("Protocol type"),
                                        QRect(3120, 1200, 1170, 180), LabelSizing::AutoSize, form.protocal);
    form.Label_BaudRate = MakeLabel(setup, "Label_BaudRate", QStringLiteral("Baud rate"),
                                    QRect(3120, 1680, 975, 255), LabelSizing::Fixed, form.UserBtl);
    // Label1 is the bps unit beside UserBtl; tests and lookups must use this object name.
    form.Label1 = MakeLabel(setup, "Label1", QStringLiteral("bps"), QRect(5760, 1680, 270, 180),
                            LabelSizing::AutoSize, form.UserBtl, LabelSide::RightOfField);
    form.Label_SerialParity = MakeLabel(setup, "Label_SerialParity", QStringLiteral("Serial parity"),
                                        QRect(3120, 2160, 1050, 180), LabelSizing::AutoSize, form.JiaoYan);
}
