#include "ctl/SettingFrames.h"

#include "ctl/Lists.h"

namespace {

using protocol::FrameOrRefusal;

FrameOrRefusal CodeFrame(ListKind list, const QString &text, FrameOrRefusal (*encoder)(int))
{
    const std::optional<int> code = CodeOfText(list, text);
    if (!code)
        return {QByteArray(), QStringLiteral("expected one of %1").arg(ListTexts(list).join(QStringLiteral(", ")))};
    return encoder(*code);
}

} // namespace

FrameOrRefusal FrameOf(const SettingKey &key, const protocol::FieldUpdate &value)
{
    using protocol::ReportField;
    const QString &text = value.value;
    switch (key.field) {
    case ReportField::ConverterIp: return protocol::ConverterIpFrame(text);
    case ReportField::Gateway: return protocol::GatewayFrame(text);
    case ReportField::SubnetMask: return protocol::SubnetMaskFrame(text);
    // The window sends the first local port, SETLPORTA.
    case ReportField::LocalPort: return protocol::LocalPortFrame(1, text);
    case ReportField::Protocol: return CodeFrame(ListKind::Protocol, text, protocol::ProtocolFrame);
    case ReportField::Mac: return protocol::MacFrame(text);
    case ReportField::BaudRate: return CodeFrame(ListKind::Speed, text, protocol::BaudRateFrame);
    case ReportField::Parity: return CodeFrame(ListKind::Parity, text, protocol::ParityFrame);
    case ReportField::ResetTime: return protocol::ResetIntervalFrame(text);
    case ReportField::ServerIp: return protocol::ServerIpFrame(text);
    case ReportField::ServerPort: return protocol::ServerPortFrame(text);
    case ReportField::ClientMode: return protocol::ClientModeFrame(value.checked ? 1 : 0);
    case ReportField::DeviceId:
    case ReportField::Debug:
    case ReportField::ServerIp2: break;
    }
    return {QByteArray(), QStringLiteral("read-only")};
}
