/*
 * Builds the progress bar and the Controls group with its Restore settings, Read and Send buttons.
 * MakeButton names each button and places it from a rectangle in twips.
 */
#include "app/Form1.h"
#include "app/FormBuilders.h"
#include "app/Twips.h"

#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>

namespace {

// The QRect only holds four twip numbers; TwipsRect turns them into pixels once.
QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption, QRect twips)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return button;
}

} // namespace

void BuildProgressAndControls(Form1 &form)
{
    form.ProgressBar1 = new QProgressBar(&form);
    form.ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    form.ProgressBar1->setGeometry(TwipsRect(120, 6720, 6375, 255));
    // A 0 to 100 scale that starts empty; ResetProgress returns it to this minimum, 0.
    form.ProgressBar1->setRange(0, 100);
    form.ProgressBar1->setValue(0);
    form.ProgressBar1->setTextVisible(false);

    form.Controls = new QGroupBox(QStringLiteral("Controls"), &form);
    form.Controls->setObjectName(QStringLiteral("Controls"));
    form.Controls->setGeometry(TwipsRect(120, 7080, 6375, 735));

    form.cmdRestore = MakeButton(form.Controls, "cmdRestore", QStringLiteral("Restore settings"),
                                 QRect(120, 240, 1695, 375));
    // Read and Send sit at the group's right, leaving a gap after Restore settings (120 + 1695 =
    // 1815 to 3840 twips).
    form.cmdRead = MakeButton(form.Controls, "cmdRead", QStringLiteral("Read"), QRect(3840, 240, 1095, 375));
    form.cmdSetAll = MakeButton(form.Controls, "cmdSetAll", QStringLiteral("Send"), QRect(5040, 240, 1095, 375));
}
