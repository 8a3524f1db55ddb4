// Received bytes: decoding, sorting a chunk and parsing everything collected as a report.
#include "FuzzCheck.h"

#include "protocol/Replies.h"
#include "protocol/Report.h"

#include <cstddef>
#include <cstdint>

using namespace protocol;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString text = DecodeReply(bytes);
    FUZZ_CHECK(text.size() == bytes.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        FUZZ_CHECK(text[i].unicode() == static_cast<uchar>(bytes[i]));

    const ReplyKind kind = ClassifyReply(text);
    if (text.contains(u"connect ok"))
        FUZZ_CHECK(kind == ReplyKind::ConnectOk);
    else
        FUZZ_CHECK(kind == (text.contains(u"OK") ? ReplyKind::Dropped : ReplyKind::Kept));

    const QList<FieldUpdate> updates = ParseReport(text);
    FUZZ_CHECK(updates.size() <= text.count(u'\n'));
    for (const FieldUpdate &update : updates) {
        // Every value comes from inside one line, before its first CR.
        FUZZ_CHECK(!update.value.contains(u'\n') && !update.value.contains(u'\r'));
        FUZZ_CHECK(!update.value.startsWith(u' '));
        if (update.field == ReportField::BaudRate)
            FUZZ_CHECK(!update.value.contains(u"bps"));
        if (update.field != ReportField::ClientMode)
            FUZZ_CHECK(!update.checked);
    }

    // The whole report as a value: the same rules, so every form update's field is in it with
    // the value of the last update for that field.
    const ConverterReport report = ReadReport(text);
    for (const FieldUpdate &update : updates)
        FUZZ_CHECK(report.find(update.field) != nullptr);
    if (!updates.isEmpty())
        FUZZ_CHECK(*report.find(updates.last().field) == updates.last());

    // The line parser on its own, on text that may hold anything.
    (void)ParseReportLine(text);
    return 0;
}
