#pragma once

#include "protocol/Report.h"

#include <QByteArray>

// What read prints: the fields the converter reported, writable keys in the window's order
// and then the read-only ones; a field it did not report is left out.
QByteArray ReportJson(const protocol::ConverterReport &report);  // one object, then a line break
QByteArray ReportJsonLine(const protocol::ConverterReport &report); // the same object on one line, no line break
QByteArray ReportLines(const protocol::ConverterReport &report); // "key: value" lines
