#pragma once

#include <QByteArray>
#include <QString>

class Form1;

// Senders: each takes its field's value, builds one frame and writes it (true), or shows a
// message and logs the setting as not sent (false).
void SendFrame(Form1 &form, const QByteArray &frame);
bool SendConverterIp(Form1 &form, const QString &text);
bool SendGateway(Form1 &form, const QString &text);
bool SendSubnetMask(Form1 &form, const QString &text);
bool SendLocalPort(Form1 &form, int index, const QString &text);
bool SendProtocol(Form1 &form, int code);
bool SendMac(Form1 &form, const QString &text);
bool SendBaudRate(Form1 &form, int code);
bool SendParity(Form1 &form, int code);
bool SendResetInterval(Form1 &form, const QString &text);
bool SendServerIp(Form1 &form, const QString &text);
bool SendServerPort(Form1 &form, const QString &text);
bool SendClientMode(Form1 &form, int value);
void SendReset(Form1 &form);
