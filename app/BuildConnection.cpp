/*
 * Builds the connection group: the serial-port list com, the Connect button, and three labels. The
 * labels are the Serial caption, the Connection status: caption and the status text lblStatus, and
 * all three are passed com as their field. Once the labels have their sizes, the status is moved
 * right if the caption would touch it.
 */
#include "app/Form1.h"
#include "app/FormBuilders.h"
#include "app/FormLayout.h"
#include "app/Twips.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

void BuildConnectionGroup(Form1 &form)
{
    form.Frame3 = new QGroupBox(QStringLiteral("Connection"), &form);
    form.Frame3->setObjectName(QStringLiteral("Frame3"));
    form.Frame3->setGeometry(TwipsRect(120, 1440, 6375, 735));

    form.com = new QComboBox(form.Frame3);
    form.com->setObjectName(QStringLiteral("com"));
    form.com->setGeometry(TwipsRect(4080, 270, 975, 315));

    form.cmdOpenPort = new QPushButton(QStringLiteral("Connect"), form.Frame3);
    form.cmdOpenPort->setObjectName(QStringLiteral("cmdOpenPort"));
    form.cmdOpenPort->setGeometry(TwipsRect(5160, 240, 1095, 375));

    form.Label7 = MakeLabel(form.Frame3, "Label7", QStringLiteral("Serial"), QRect(3600, 330, 615, 255),
                            LabelSizing::Fixed, form.com);
    form.Label8 = MakeLabel(form.Frame3, "Label8", QStringLiteral("Connection status:"),
                            QRect(120, 330, 1380, 180), LabelSizing::AutoSize, form.com);
    // The accessibility factory finds this label by the object name lblStatus and gives it its
    // spoken name. If Label8 ends at pixel 100 and lblStatus starts at 102, the check below sees
    // 103 >= 102 and moves it to 104. At 104 or beyond it stays where it is.
    form.lblStatus = MakeLabel(form.Frame3, "lblStatus", QStringLiteral("disconnect"),
                               QRect(1560, 330, 780, 195), LabelSizing::AutoSize, form.com);
    // A wide font must not run the caption into the status.
    if (form.Label8->geometry().right() + 3 >= form.lblStatus->x())
        form.lblStatus->move(form.Label8->geometry().right() + 4, form.lblStatus->y());
}
