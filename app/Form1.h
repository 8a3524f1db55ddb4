#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class LogPane;
class MSComm;

// The one window. It owns every control, the three timers, the serial control and the
// window-level state; the workflows drive it through the members and operations below. Its
// constructor builds the widgets only: MakeMainWindow (workflows/) joins it to its handlers.
// Controls carry their product names both as members and as objectName, so tests can
// findChild<QPushButton *>("cmdRead").
class Form1 : public QWidget
{
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    // Start-up procedure: runs the load handler once, then shows the window centred.
    void Show();
    // The load handler has run.
    bool loaded() const;
    // Load handler: the start-up steps, in order; the timers' intervals are set where the
    // window is joined to its workflows (MakeMainWindow). Processes no events.
    void Load();

    // Window-level state.
    bool connected = false;
    bool handshakeTimedOut = false;
    // A port that would not open has been told once in this Connect.
    bool openFailureReported = false;
    QString reportBuffer;
    // The length of reportBuffer when the running Read sent IPCONFIG: a Read that ends with
    // nothing beyond it got no answer and leaves the form alone.
    qsizetype reportLengthAtRead = 0;
    // A Read filled the form on this connection; otherwise Send writes the form's values alone.
    bool settingsReadOnThisConnection = false;
    // While Send writes its frames and RESET, a close waits until they are out; the settings
    // sent so far are known for a forced end.
    bool sendingFrames = false;
    bool closeAfterSend = false;
    QStringList settingsSent;

    // Enabling groups; nothing else ever disables a control.
    void EnableConnectControls();
    void DisableConnectControls();
    void EnableSettingButtons();
    void DisableSettingButtons();
    // Read and Send disable both groups; the button that had the keyboard focus gets it back
    // when they end, unless the operator has put it elsewhere meanwhile.
    void DisableForWorkflow();
    void ReturnFocus();

    // Log pane (txtRev): the message is added exactly as passed.
    void AppendLog(const QString &message);
    void ClearLog();
    QString logText() const;

    // The status label sizes itself to its text.
    void setStatus(const QString &text);
    QString status() const;
    void ResetProgress();

    // Connection group
    QGroupBox *Frame3 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *lblStatus = nullptr;
    QLabel *Label7 = nullptr;
    QComboBox *com = nullptr;
    QPushButton *cmdOpenPort = nullptr;

    // Settings
    QGroupBox *Frame2 = nullptr;
    QWidget *Setup = nullptr;
    QLabel *Label_ConverterIP = nullptr;
    QLineEdit *mcuIP = nullptr;
    QLabel *Label_Gateway = nullptr;
    QLineEdit *GateIP = nullptr;
    QLabel *Label_SubMask = nullptr;
    QLineEdit *mcuZWYM = nullptr;
    QLabel *Label_LocalPort = nullptr;
    QLineEdit *LocalPort = nullptr;
    QLineEdit *RstTime = nullptr;
    QLabel *Label_min = nullptr;
    QLabel *Label_ConverterMAC = nullptr;
    QLineEdit *mcuMAC = nullptr;
    QPushButton *cmdMacAddress = nullptr;
    QLabel *Label_ProtocalType = nullptr;
    QComboBox *protocal = nullptr;
    QLabel *Label_BaudRate = nullptr;
    QComboBox *UserBtl = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label_SerialParity = nullptr;
    QComboBox *JiaoYan = nullptr;

    // Client settings
    QGroupBox *Frame_ClientSetting = nullptr;
    QLineEdit *ServerIP = nullptr;
    QLineEdit *ServerPort = nullptr;
    QCheckBox *EnableServer = nullptr;

    // A control array: (0) "Server port", (1) "Server IP", (2) "Reset Time"; objectName
    // "Label_RstTime(i)".
    QLabel *Label_RstTime[3] = {nullptr, nullptr, nullptr};

    QProgressBar *ProgressBar1 = nullptr;

    // Controls group
    QGroupBox *Controls = nullptr;
    QPushButton *cmdRestore = nullptr;
    QPushButton *cmdRead = nullptr;
    QPushButton *cmdSetAll = nullptr;

    // Log group
    QGroupBox *Frame1 = nullptr;
    LogPane *txtRev = nullptr;
    QPushButton *cmdClearText = nullptr;

    QLabel *Picture1 = nullptr;

    // Never shown.
    QComboBox *Bps = nullptr;
    QComboBox *Parity = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer4 = nullptr;
    QTimer *Timer5 = nullptr;
    MSComm *MSComm1 = nullptr;

    // Closes the port, stops the timers and ends the program, asking no one.
    void EndAtOnce();

protected:
    // Unload handler: closes an open port, stops the timers and ends the program at once; while
    // Send writes its frames, only after RESET.
    void closeEvent(QCloseEvent *event) override;

private:
    bool loaded_ = false;
    QPointer<QWidget> focusOwner_;
    QPointer<QWidget> focusMovedTo_;
};
