#pragma once

#include <QString>

class ConverterLink;
class Narration;

// Another program that has the port open without a lock (ModemManager probing a new adapter, a
// terminal program) would mix its reads and writes with ours. Tells the operator what it finds,
// and processes it could not look at. Returns why the port must not be used, empty when it may:
// with `allow` (--force) a holder is only told.
QString CheckPortUsers(const ConverterLink &link, bool allow, Narration &progress);
