#include "protocol/ReportCompleteness.h"

#include "protocol/Replies.h"
#include "protocol/Report.h"

bool CarriesEveryField(const QByteArray &received)
{
    // ReadReport leaves the text after the last line break alone: a field still arriving
    // does not count.
    const protocol::ConverterReport report = protocol::ReadReport(protocol::DecodeReply(received));
    for (int field = 0; field < protocol::ReportFieldCount; ++field) {
        if (report.find(protocol::ReportField(field)) == nullptr)
            return false;
    }
    return true;
}

bool IsWholeReport(const QByteArray &received)
{
    // A line that began after the last line break was cut short, whatever came before it.
    return CarriesEveryField(received) && received.mid(received.lastIndexOf('\n') + 1).trimmed().isEmpty();
}
