#include "workflows/Senders.h"

#include "app/Form1.h"
#include "app/MessageBox.h"
#include "protocol/Encoders.h"
#include "protocol/Frames.h"
#include "serial/MSComm.h"

namespace {
// A refused value is the operator's to fix: its message, and no frame.
void SendOrRefuse(Form1 &form, const protocol::FrameOrRefusal &built)
{
    if (built.refused()) {
        MessageBox::Show(built.refusal);
        return;
    }
    SendFrame(form, built.frame);
}
} // namespace

void SendFrame(Form1 &form, const QByteArray &frame)
{
    form.MSComm1->Output(frame);
}

void SendConverterIp(Form1 &form, const QString &text) { SendOrRefuse(form, protocol::ConverterIpFrame(text)); }
void SendGateway(Form1 &form, const QString &text) { SendOrRefuse(form, protocol::GatewayFrame(text)); }
void SendSubnetMask(Form1 &form, const QString &text) { SendOrRefuse(form, protocol::SubnetMaskFrame(text)); }
void SendLocalPort(Form1 &form, int index, const QString &text) { SendOrRefuse(form, protocol::LocalPortFrame(index, text)); }
void SendProtocol(Form1 &form, int code) { SendOrRefuse(form, protocol::ProtocolFrame(code)); }
void SendMac(Form1 &form, const QString &text) { SendOrRefuse(form, protocol::MacFrame(text)); }
void SendBaudRate(Form1 &form, int code) { SendOrRefuse(form, protocol::BaudRateFrame(code)); }
void SendParity(Form1 &form, int code) { SendOrRefuse(form, protocol::ParityFrame(code)); }
void SendResetInterval(Form1 &form, const QString &text) { SendOrRefuse(form, protocol::ResetIntervalFrame(text)); }
void SendServerIp(Form1 &form, const QString &text) { SendOrRefuse(form, protocol::ServerIpFrame(text)); }
void SendServerPort(Form1 &form, const QString &text) { SendOrRefuse(form, protocol::ServerPortFrame(text)); }
void SendClientMode(Form1 &form, int value) { SendOrRefuse(form, protocol::ClientModeFrame(value)); }

void SendReset(Form1 &form)
{
    form.setStatus(QStringLiteral("restart"));
    form.AppendLog(QStringLiteral("\r\nRestarting..."));
    SendFrame(form, protocol::ResetFrame());
}
