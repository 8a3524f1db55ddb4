#include "app/Form1.h"

#include "app/Accessibility.h"
#include "app/FormBuilders.h"
#include "app/FormLayout.h"
#include "app/LogPane.h"
#include "app/PortListToolTip.h"
#include "app/ProgramEnd.h"
#include "app/RawImage.h"
#include "app/SettingsForm.h"
#include "app/TabOrder.h"
#include "app/Twips.h"
#include "protocol/SettingsTable.h"
#include "serial/MSComm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

Form1::Form1(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Velto VX-3915 SET SOFTWARE V1.6"));
    // Fixed single border: no maximize button, no resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(Px(9000), Px(7905));
    setWindowIcon(QIcon(QPixmap::fromImage(RawImage(QStringLiteral(":/app/vx3915-set.raw")))));
    const QFont font = WindowFont(QApplication::font());
    setFont(font);

    BuildBanner(*this);
    BuildConnectionGroup(*this);
    BuildSettingsGroup(*this);
    BuildClientSettingsGroup(*this);
    BuildProgressAndControls(*this);
    BuildLogGroup(*this);
    BuildHiddenControls(*this);
    ShowSettings(*this, protocol::FactoryValues());
    // Group captions sit on the frame line, so the designed rows clear the caption. Only the
    // group boxes carry the sheet, set once their controls are made: on the window, the sheet
    // needed a font rule for every widget (without one it hands the application's font to the
    // group boxes' children), and that rule made the style sheet style restyle every control,
    // a third of the start-up time.
    const QString groupSheet =
        QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 3px; margin-top: 6px; }"
                       "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 2px; }");
    for (QGroupBox *group : findChildren<QGroupBox *>(Qt::FindDirectChildrenOnly))
        group->setStyleSheet(groupSheet);
    NameControlsForScreenReaders(*this);
    SetTabOrder(*this);
    ShowSelectedPortAsToolTip(*this);
}

Form1::~Form1() = default;

void Form1::closeEvent(QCloseEvent *event)
{
    // Stopping between the frames would leave the converter half-written and not restarted.
    if (sendingFrames) {
        closeAfterSend = true;
        event->ignore();
        return;
    }
    event->accept();
    EndAtOnce();
}

void Form1::EndAtOnce()
{
    // Straight to the port, not through disconnecting: no log line, no control changes.
    if (MSComm1->PortOpen())
        MSComm1->setPortOpen(false);
    Timer1->stop();
    Timer4->stop();
    Timer5->stop();
    EndProgram();
}

void Form1::EnableConnectControls()
{
    cmdOpenPort->setEnabled(true);
    com->setEnabled(true);
}

void Form1::DisableConnectControls()
{
    cmdOpenPort->setEnabled(false);
    com->setEnabled(false);
}

void Form1::EnableSettingButtons()
{
    cmdMacAddress->setEnabled(true);
    cmdSetAll->setEnabled(true);
    cmdRestore->setEnabled(true);
    cmdRead->setEnabled(true);
}

void Form1::DisableSettingButtons()
{
    cmdMacAddress->setEnabled(false);
    cmdSetAll->setEnabled(false);
    cmdRestore->setEnabled(false);
    cmdRead->setEnabled(false);
}

void Form1::DisableForWorkflow()
{
    focusOwner_ = focusWidget();
    DisableSettingButtons();
    DisableConnectControls();
    // Disabling the focused button moved the focus on to the next control.
    focusMovedTo_ = focusWidget();
}

void Form1::ReturnFocus()
{
    if (focusOwner_ && focusOwner_->isEnabled() && focusWidget() == focusMovedTo_)
        focusOwner_->setFocus(Qt::OtherFocusReason);
    focusOwner_ = nullptr;
    focusMovedTo_ = nullptr;
}

void Form1::AppendLog(const QString &message)
{
    txtRev->AppendText(message);
}

void Form1::ClearLog()
{
    txtRev->setText(QString());
}

QString Form1::logText() const
{
    return txtRev->Text();
}

void Form1::setStatus(const QString &text)
{
    // An auto-size label: it grows and shrinks with its caption, on the same row.
    const int centre = lblStatus->geometry().center().y();
    lblStatus->setText(text);
    lblStatus->adjustSize();
    lblStatus->move(lblStatus->x(), centre - lblStatus->height() / 2);
    AnnounceStatus(*this);
}

QString Form1::status() const
{
    return lblStatus->text();
}

void Form1::ResetProgress()
{
    ProgressBar1->setValue(ProgressBar1->minimum());
}
