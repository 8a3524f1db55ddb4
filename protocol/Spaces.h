#pragma once

#include <QStringView>

namespace protocol {

// Trims only the space character: tabs and other blanks stay part of the text, as the
// converter and the form treat them.
inline QStringView TrimSpaces(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace protocol
