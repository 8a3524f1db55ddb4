#include "protocol/ReportTail.h"

namespace protocol {

qsizetype KeepReportTail(QString &text, qsizetype atMost)
{
    if (text.size() <= atMost)
        return 0;
    qsizetype cut = text.size() - atMost;
    const qsizetype lineBreak = text.indexOf(QLatin1Char('\n'), cut - 1);
    // No line break in what would stay: none of it is a whole line.
    cut = lineBreak < 0 ? text.size() : lineBreak + 1;
    text.remove(0, cut);
    return cut;
}

} // namespace protocol
