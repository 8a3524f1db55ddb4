#pragma once

#include <QByteArray>
#include <QString>

class Form1;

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
