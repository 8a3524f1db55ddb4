#pragma once

#include <QString>

class Form1;

// Event handlers and procedures that drive the window. Each takes the window it works on.

// Connection and detection
void cmdOpenPort_Click(Form1 &form);
void com_Click(Form1 &form);
void Timer1_Timer(Form1 &form);
void Handshake(Form1 &form);
void DetectSerialParameters(Form1 &form);
void ClosePort(Form1 &form);

// Host link
void OpenHostPort(Form1 &form, int portIndex, int speedIndex, int parityIndex);
void OpenSelectedPort(Form1 &form);

// Receive handler of MSComm1
void MSComm1_OnComm(Form1 &form);

// Read and Send
void cmdRead_Click(Form1 &form);
void Timer5_Timer(Form1 &form);
void cmdSetAll_Click(Form1 &form);
void Timer4_Timer(Form1 &form);

// Senders: each takes its field's value, builds one frame and writes it, or shows a message.
void SendFrame(Form1 &form, const QByteArray &frame);
void SendConverterIp(Form1 &form, const QString &text);
void SendGateway(Form1 &form, const QString &text);
void SendSubnetMask(Form1 &form, const QString &text);
void SendLocalPort(Form1 &form, int index, const QString &text);
void SendProtocol(Form1 &form, int code);
void SendMac(Form1 &form, const QString &text);
void SendBaudRate(Form1 &form, int code);
void SendParity(Form1 &form, int code);
void SendResetInterval(Form1 &form, const QString &text);
void SendServerIp(Form1 &form, const QString &text);
void SendServerPort(Form1 &form, const QString &text);
void SendClientMode(Form1 &form, int value);
void SendReset(Form1 &form);

// Reports from the serial control beyond the classic receive event.
void MSComm1_PortLost(Form1 &form, const QString &reason);
void MSComm1_OpenFailed(Form1 &form, const QString &reason);
