#pragma once

#include <QByteArray>

// Whether the bytes received so far hold a line for every field of the configuration report,
// each ended by its line break: the report is then whole but for a short quiet wait. Pure.
bool CarriesEveryField(const QByteArray &received);
