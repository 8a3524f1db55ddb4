#pragma once

#include <QByteArray>

// Whether the bytes received so far hold a line for every field of the configuration report,
// each ended by its line break: the report is then whole but for a short quiet wait. Pure.
bool CarriesEveryField(const QByteArray &received);

// Whether the bytes are one whole report: every field with its line break, and nothing but
// blanks after the last one. A unit taken off the line while it answers leaves a report that
// is not whole (a value cut short, the fields after it missing). Pure.
bool IsWholeReport(const QByteArray &received);
