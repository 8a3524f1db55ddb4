#pragma once

#include <QString>

// --journal names a file or a PostgreSQL database, in libpq's words: a URI
// (postgresql://, postgres://) or keyword=value pairs (host=... dbname=..., service=...).
bool IsDatabaseConnection(const QString &journal);

// The connection text with every password in it (the URI's user:password@, password=... in
// its query or as a keyword) replaced by asterisks, one for each character it replaces, so
// that the text keeps its length. Pure.
QString MaskedConnection(const QString &connection);
