/*
 * Each sender builds its frame with its protocol encoder and passes the result to SendOrRefuse.
 * That either writes the frame and adds the setting's caption to settingsSent, or shows the
 * refusal in a message box and logs the caption with the rejected value. The returned bool tells
 * the caller which of the two happened. SendFrame writes the bytes unchanged to MSComm1, and
 * SendReset updates the status and the log before it writes the reset frame.
 */
#include "workflows/Senders.h"

#include "app/Form1.h"
#include "app/MessageBox.h"
#include "protocol/Encoders.h"
#include "protocol/Frames.h"
#include "serial/MSComm.h"

namespace {
// A refused value is the operator's to fix: its message, and no frame. Once the box is
// answered, the log keeps what was left out, so that it never reads as if all went out.
bool SendOrRefuse(Form1 &form, const protocol::FrameOrRefusal &built, const QString &setting, const QString &text)
{
    // A refusal writes nothing and leaves settingsSent as it was, so that list names only the
    // settings that were actually written.
    if (built.refused()) {
        MessageBox::Show(built.refusal);
        form.AppendLog(QStringLiteral("\r\n") + setting + QStringLiteral(" not sent: ") + text);
        return false;
    }
    SendFrame(form, built.frame);
    // Captions are added in send order; nothing in this file clears settingsSent.
    form.settingsSent << setting;
    return true;
}
} // namespace

void SendFrame(Form1 &form, const QByteArray &frame)
{
    form.MSComm1->Output(frame);
}

// Each setting is named in the log by its caption on the form.
bool SendConverterIp(Form1 &form, const QString &text)
{
    return SendOrRefuse(form, protocol::ConverterIpFrame(text), QStringLiteral("Converter IP"), text);
}
bool SendGateway(Form1 &form, const QString &text)
{
    return SendOrRefuse(form, protocol::GatewayFrame(text), QStringLiteral("Gateway"), text);
}
bool SendSubnetMask(Form1 &form, const QString &text)
{
    return SendOrRefuse(form, protocol::SubnetMaskFrame(text), QStringLiteral("Subnet mask"), text);
}
bool SendLocalPort(Form1 &form, int index, const QString &text)
{
    return SendOrRefuse(form, protocol::LocalPortFrame(index, text), QStringLiteral("Local port"), text);
}
bool SendProtocol(Form1 &form, int code)
{
    // List-valued settings log their numeric code, not the entry's text, for example "Protocol
    // type not sent: 3".
    return SendOrRefuse(form, protocol::ProtocolFrame(code), QStringLiteral("Protocol type"), QString::number(code));
}
bool SendMac(Form1 &form, const QString &text)
{
    return SendOrRefuse(form, protocol::MacFrame(text), QStringLiteral("Converter MAC"), text);
}
bool SendBaudRate(Form1 &form, int code)
{
    return SendOrRefuse(form, protocol::BaudRateFrame(code), QStringLiteral("Baud rate"), QString::number(code));
}
bool SendParity(Form1 &form, int code)
{
    return SendOrRefuse(form, protocol::ParityFrame(code), QStringLiteral("Serial parity"), QString::number(code));
}
bool SendResetInterval(Form1 &form, const QString &text)
{
    return SendOrRefuse(form, protocol::ResetIntervalFrame(text), QStringLiteral("Reset Time"), text);
}
bool SendServerIp(Form1 &form, const QString &text)
{
    return SendOrRefuse(form, protocol::ServerIpFrame(text), QStringLiteral("Server IP"), text);
}
bool SendServerPort(Form1 &form, const QString &text)
{
    return SendOrRefuse(form, protocol::ServerPortFrame(text), QStringLiteral("Server port"), text);
}
bool SendClientMode(Form1 &form, int value)
{
    return SendOrRefuse(form, protocol::ClientModeFrame(value), QStringLiteral("Converted to the client"),
                        QString::number(value));
}

void SendReset(Form1 &form)
{
    // The status and the log show the restart before the frame goes out, so both already say so
    // when the write returns.
    form.setStatus(QStringLiteral("restart"));
    form.AppendLog(QStringLiteral("\r\nRestarting..."));
    SendFrame(form, protocol::ResetFrame());
}
