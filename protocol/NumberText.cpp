#include "protocol/NumberText.h"

#include "protocol/Spaces.h"

#include <algorithm>
#include <limits>

namespace protocol {

namespace {

// Well beyond any 32-bit value and far from overflowing while digits keep coming.
constexpr qint64 kSaturated = qint64(1) << 40;

// Only ASCII digits: the converter's fields are plain decimal.
int DigitValue(QChar c)
{
    return (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : -1;
}

} // namespace

qint64 RoundedLeadingNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }

    bool anyDigit = false;
    qint64 whole = 0;
    for (; i < n && DigitValue(text[i]) >= 0; ++i) {
        anyDigit = true;
        whole = std::min(kSaturated, whole * 10 + DigitValue(text[i]));
    }

    // The first fraction digit and whether anything non-zero follows it decide the rounding
    // exactly, with no binary floating point in between.
    int firstFractionDigit = 0;
    bool restNonZero = false;
    if (i < n && text[i] == u'.') {
        ++i;
        if (i < n && DigitValue(text[i]) >= 0) {
            anyDigit = true;
            firstFractionDigit = DigitValue(text[i]);
            for (++i; i < n && DigitValue(text[i]) >= 0; ++i)
                restNonZero = restNonZero || text[i] != u'0';
        }
    }
    if (!anyDigit)
        return 0;

    // More than a half rounds away from zero; exactly a half rounds to the even neighbour.
    const bool overHalf = firstFractionDigit > 5 || (firstFractionDigit == 5 && restNonZero);
    const bool halfToEven = firstFractionDigit == 5 && !restNonZero && whole % 2 != 0;
    if (overHalf || halfToEven)
        ++whole;
    return negative ? -whole : whole;
}

std::optional<qint32> NumberOfText(const QString &text)
{
    const qint64 number = RoundedLeadingNumber(TrimSpaces(text));
    if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(number);
}

} // namespace protocol
