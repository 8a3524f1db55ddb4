#pragma once

#include "ConverterState.h"
#include "FrameLog.h"
#include "FrameParser.h"
#include "NetworkSide.h"
#include "PacedLine.h"
#include "PtyDevice.h"
#include "SimOptions.h"

#include <QObject>
#include <QQueue>
#include <QTimer>

class QSocketNotifier;

// The converter: reads frames from the pty, answers them when the host's line settings
// match its own, keeps its settings, and restarts on RESET.
class Simulator : public QObject
{
    Q_OBJECT
public:
    explicit Simulator(const SimOptions &options, QObject *parent = nullptr);
    ~Simulator() override;

    // Opens the pty, the frame log and the link; false with errorString() on failure.
    bool start();
    QString errorString() const { return error_; }
    QString slavePath() const { return pty_.slavePath(); }

private:
    void readHost();
    void handle(const ReceivedFrame &frame);
    HostLine currentHostLine() const;
    void answer(const QByteArray &reply);
    void sendNextPiece();
    void beginRestart();
    void finishRestart();
    QString reportPath() const;
    void removeOwnLink();
    bool openControl();
    void readControl();
    void replaceUnit(int absentMs, const QString &deviceId);
    void arriveNewUnit();
    // The network side takes the role the settings give, unless there is to be none.
    void startNetwork();
    void passToSerial(const QByteArray &bytes);
    void passToNetwork(const QByteArray &bytes, const HostLine &line);

    SimOptions options_;
    ConverterState state_;
    PtyDevice pty_;
    FrameParser parser_;
    FrameLog log_;
    QSocketNotifier *readable_ = nullptr;
    bool restarting_ = false;
    QTimer restartTimer_;
    struct Piece {
        int delayMs;
        QByteArray bytes;
    };
    QQueue<Piece> outgoing_;
    QTimer pieceTimer_;
    PacedLine line_;
    bool linked_ = false;
    // The control pipe, and a unit taken away until the timer brings the next one.
    int controlFd_ = -1;
    bool controlMade_ = false;
    QSocketNotifier *controlReadable_ = nullptr;
    QByteArray controlInput_;
    bool absent_ = false;
    QTimer absentTimer_;
    ConverterState nextUnit_;
    QString reportDir_;
    NetworkSide network_;
    QString error_;
};
