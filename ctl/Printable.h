#pragma once

#include <QString>

// Text from outside (the converter, the system) as it may be printed: control characters,
// which would act on a terminal or break a line apart, become \xNN.
QString Printable(const QString &text);
