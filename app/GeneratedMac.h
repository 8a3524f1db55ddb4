#pragma once

#include <QDateTime>
#include <QString>

// The MAC text made from a local date and time: yy-MM-dd-HH-mm-ss, 17 characters, decimal
// digits only.
QString MacTextFor(const QDateTime &localTime);
