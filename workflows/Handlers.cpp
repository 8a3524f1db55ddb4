// Temporary bodies so the window links while the workflows are written.
#include "workflows/Handlers.h"

#include <QByteArray>

// Each body casts its parameters to void, which silences unused-parameter warnings, and returns at
// once: the window, the port and every flag stay as they were.
void cmdOpenPort_Click(Form1 &form) { (void)form; }
void com_Click(Form1 &form) { (void)form; }
void Timer1_Timer(Form1 &form) { (void)form; }
void Handshake(Form1 &form) { (void)form; }
void DetectSerialParameters(Form1 &form) { (void)form; }
void ClosePort(Form1 &form) { (void)form; }
// The three indices are ignored, so no port is opened whatever entries they name.
void OpenHostPort(Form1 &form, int portIndex, int speedIndex, int parityIndex) { (void)form; (void)portIndex; (void)speedIndex; (void)parityIndex; }
void OpenSelectedPort(Form1 &form) { (void)form; }
void MSComm1_OnComm(Form1 &form) { (void)form; }
void cmdRead_Click(Form1 &form) { (void)form; }
void Timer5_Timer(Form1 &form) { (void)form; }
void cmdSetAll_Click(Form1 &form) { (void)form; }
void Timer4_Timer(Form1 &form) { (void)form; }
// No bytes reach the serial control here.
void SendFrame(Form1 &form, const QByteArray &frame) { (void)form; (void)frame; }
void SendConverterIp(Form1 &form, const QString &text) { (void)form; (void)text; }
void SendGateway(Form1 &form, const QString &text) { (void)form; (void)text; }
void SendSubnetMask(Form1 &form, const QString &text) { (void)form; (void)text; }
// Like the other senders here, it neither builds a frame nor shows a message, whatever text or
// code it is given.
void SendLocalPort(Form1 &form, int index, const QString &text) { (void)form; (void)index; (void)text; }
void SendProtocol(Form1 &form, int code) { (void)form; (void)code; }
void SendMac(Form1 &form, const QString &text) { (void)form; (void)text; }
void SendBaudRate(Form1 &form, int code) { (void)form; (void)code; }
void SendParity(Form1 &form, int code) { (void)form; (void)code; }
void SendResetInterval(Form1 &form, const QString &text) { (void)form; (void)text; }
void SendServerIp(Form1 &form, const QString &text) { (void)form; (void)text; }
void SendServerPort(Form1 &form, const QString &text) { (void)form; (void)text; }
void SendClientMode(Form1 &form, int value) { (void)form; (void)value; }
void SendReset(Form1 &form) { (void)form; }
// Neither report writes to the log, so a lost device or a failed open shows nothing to the
// operator.
void MSComm1_PortLost(Form1 &form, const QString &reason) { (void)form; (void)reason; }
void MSComm1_OpenFailed(Form1 &form, const QString &reason) { (void)form; (void)reason; }
