/*
 * Builds the log group at the window's right: the LogPane behind AppendLog, ClearLog and logText,
 * with the Clear button below it.
 */
#include "app/Form1.h"
#include "app/FormBuilders.h"
#include "app/LogPane.h"
#include "app/Twips.h"

#include <QGroupBox>
#include <QPushButton>

void BuildLogGroup(Form1 &form)
{
    form.Frame1 = new QGroupBox(QStringLiteral("Log"), &form);
    form.Frame1->setObjectName(QStringLiteral("Frame1"));
    form.Frame1->setGeometry(TwipsRect(6600, 1440, 2295, 6375));

    form.txtRev = new LogPane(form.Frame1);
    form.txtRev->setObjectName(QStringLiteral("txtRev"));
    form.txtRev->setGeometry(TwipsRect(120, 240, 2055, 5535));

    // The caption's trailing space stays; screen readers get the separate name Clear.
    form.cmdClearText = new QPushButton(QStringLiteral("Clear "), form.Frame1);
    form.cmdClearText->setObjectName(QStringLiteral("cmdClearText"));
    form.cmdClearText->setGeometry(TwipsRect(480, 5880, 1335, 375));
}
