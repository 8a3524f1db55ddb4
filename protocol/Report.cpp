#include "protocol/Report.h"

#include "protocol/Spaces.h"

namespace protocol {

namespace {

FieldUpdate Text(ReportField field, QStringView value)
{
    return {field, value.toString()};
}

// Keys are matched by case-sensitive substrings, first rule wins; the order matters (every
// key with "IP" is settled by the first rule, "Local port" comes before "Server", "port"
// before "enable").
std::optional<FieldUpdate> ApplyKey(QStringView key, QStringView value)
{
    if (key.contains(u"IP")) {
        if (key.contains(u"GateIP"))
            return Text(ReportField::Gateway, value);
        if (key.contains(u"Server")) {
            if (key.contains(u"1"))
                return Text(ReportField::ServerIp, value);
            return std::nullopt;
        }
        // The converter's own address comes under a bare "IP"; longer keys such as
        // "Local IP" are other addresses.
        if (key.size() < 3)
            return Text(ReportField::ConverterIp, value);
        return std::nullopt;
    }
    if (key.contains(u"ID"))
        return std::nullopt;
    if (key.contains(u"MAC"))
        return Text(ReportField::Mac, value);
    if (key.contains(u"Mask"))
        return Text(ReportField::SubnetMask, value);
    if (key.contains(u"Protocol"))
        return Text(ReportField::Protocol, value);
    if (key.contains(u"Baudrate")) {
        const qsizetype bps = value.indexOf(u"bps");
        return Text(ReportField::BaudRate, bps < 0 ? value : value.first(bps));
    }
    if (key.contains(u"Parity"))
        return Text(ReportField::Parity, value);
    if (key.contains(u"Debug") || key.contains(u"Password"))
        return std::nullopt;
    if (key.contains(u"Local port")) {
        if (key.contains(u"1"))
            return Text(ReportField::LocalPort, value);
        return std::nullopt;
    }
    if (key.contains(u"Server")) {
        if (key.contains(u"port")) {
            if (key.contains(u"1"))
                return Text(ReportField::ServerPort, value);
            return std::nullopt;
        }
        if (key.contains(u"enable")) {
            if (key.contains(u"1"))
                return FieldUpdate{ReportField::ClientMode, QString(), value.contains(u"YES")};
            return std::nullopt;
        }
        return std::nullopt;
    }
    if (key.contains(u"Reset"))
        return Text(ReportField::ResetTime, value);
    return std::nullopt;
}

} // namespace

std::optional<FieldUpdate> ParseReportLine(QStringView line)
{
    const qsizetype cr = line.indexOf(u'\r');
    if (cr >= 0)
        line = line.first(cr);
    const qsizetype colon = line.indexOf(u':');
    // A line without a colon has no value to give any field.
    if (colon < 0)
        return std::nullopt;
    return ApplyKey(TrimSpaces(line.first(colon)), TrimSpaces(line.sliced(colon + 1)));
}

QList<FieldUpdate> ParseReport(QStringView text)
{
    // Positions, not copies of the rest: the collected text grows for the whole session and
    // is parsed again at every Read.
    QList<FieldUpdate> updates;
    qsizetype start = 0;
    for (qsizetype lf = text.indexOf(u'\n'); lf >= 0; lf = text.indexOf(u'\n', start)) {
        const QStringView head = text.sliced(start, lf - start);
        if (head.size() > 1) {
            if (std::optional<FieldUpdate> update = ParseReportLine(head))
                updates.append(std::move(*update));
        }
        start = lf + 1;
    }
    return updates;
}

} // namespace protocol
