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
            if (key.contains(u"2"))
                return Text(ReportField::ServerIp2, value);
            return std::nullopt;
        }
        // The converter's own address comes under a bare "IP"; longer keys such as
        // "Local IP" are other addresses.
        if (key.size() < 3)
            return Text(ReportField::ConverterIp, value);
        return std::nullopt;
    }
    if (key.contains(u"ID"))
        return Text(ReportField::DeviceId, value);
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
    if (key.contains(u"Debug"))
        return Text(ReportField::Debug, value);
    // A password is never passed on.
    if (key.contains(u"Password"))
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

// Every field the line names, read-only ones included.
std::optional<FieldUpdate> ParseAnyField(QStringView line)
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

// Calls `use` with each field update of the text, in line order.
template<typename Use>
void ForEachUpdate(QStringView text, Use use)
{
    // Positions, not copies of the rest: the collected text grows for the whole session and
    // is parsed again at every Read.
    qsizetype start = 0;
    for (qsizetype lf = text.indexOf(u'\n'); lf >= 0; lf = text.indexOf(u'\n', start)) {
        const QStringView head = text.sliced(start, lf - start);
        if (head.size() > 1) {
            if (std::optional<FieldUpdate> update = ParseAnyField(head))
                use(std::move(*update));
        }
        start = lf + 1;
    }
}

} // namespace

std::optional<FieldUpdate> ParseReportLine(QStringView line)
{
    std::optional<FieldUpdate> update = ParseAnyField(line);
    if (update && !IsFormField(update->field))
        return std::nullopt;
    return update;
}

QList<FieldUpdate> ParseReport(QStringView text)
{
    QList<FieldUpdate> updates;
    ForEachUpdate(text, [&updates](FieldUpdate &&update) {
        if (IsFormField(update.field))
            updates.append(std::move(update));
    });
    return updates;
}

void ConverterReport::apply(const FieldUpdate &update)
{
    fields_[size_t(update.field)] = update;
}

const FieldUpdate *ConverterReport::find(ReportField field) const
{
    const std::optional<FieldUpdate> &entry = fields_[size_t(field)];
    return entry ? &*entry : nullptr;
}

bool ConverterReport::isEmpty() const
{
    for (const std::optional<FieldUpdate> &entry : fields_) {
        if (entry)
            return false;
    }
    return true;
}

ConverterReport ReadReport(QStringView text)
{
    ConverterReport report;
    ForEachUpdate(text, [&report](FieldUpdate &&update) { report.apply(update); });
    return report;
}

} // namespace protocol
