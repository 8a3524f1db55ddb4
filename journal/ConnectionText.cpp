/*
 * Tells a PostgreSQL connection from a journal file name and masks its password for display,
 * keeping the text's length and every other character. A URI has its user-information password and
 * each password= query value starred; a keyword=value string has each password value starred,
 * quoted or not. Both maskers replace in place with as many stars, so offsets found earlier stay
 * valid.
 */
#include "journal/ConnectionText.h"

#include <QRegularExpression>

namespace {

QString Stars(qsizetype count)
{
    return QString(count, QLatin1Char('*'));
}

// libpq's keyword=value form: a value is a word or a single-quoted text with \ escapes.
QString MaskedKeywords(const QString &text)
{
    QString masked = text;
    // The match begins at the start or after white space, so "password" counts only as a whole
    // keyword, not the end of a longer word.
    static const QRegularExpression password(QStringLiteral(R"((?:^|\s)password\s*=\s*)"));
    qsizetype from = 0;
    for (;;) {
        const QRegularExpressionMatch match = password.match(masked, from);
        if (!match.hasMatch())
            return masked;
        qsizetype at = match.capturedEnd();
        qsizetype end = at;
        // Example: password='a\'b' x: inside quotes a backslash skips the next character, so the
        // escaped quote does not end the value; both quotes are starred, and qMin keeps end inside
        // the text when the quote is never closed.
        if (end < masked.size() && masked[end] == QLatin1Char('\'')) {
            ++end;
            while (end < masked.size() && masked[end] != QLatin1Char('\''))
                end += masked[end] == QLatin1Char('\\') ? 2 : 1;
            end = qMin(end + 1, masked.size());
        } else {
            // An unquoted value runs to the next white space or the end.
            while (end < masked.size() && !masked[end].isSpace())
                ++end;
        }
        masked.replace(at, end - at, Stars(end - at));
        // Searching on from the value's end finds any later password keyword too.
        from = end;
    }
}

QString MaskedUri(const QString &text)
{
    QString masked = text;
    const qsizetype scheme = masked.indexOf(QLatin1String("://"));
    // Callers pass only texts that begin with a postgres scheme, so scheme is found and authority
    // is the first character after "://".
    const qsizetype authority = scheme + 3;
    qsizetype authorityEnd = masked.indexOf(QRegularExpression(QStringLiteral("[/?]")), authority);
    if (authorityEnd < 0)
        authorityEnd = masked.size();
    // The last @ ends the user information: a password may hold one, percent-encoded or not.
    const qsizetype at = masked.lastIndexOf(QLatin1Char('@'), authorityEnd - 1);
    if (at >= authority) {
        const qsizetype colon = masked.indexOf(QLatin1Char(':'), authority);
        // A user without a colon, or a colon only after @ (host:port), masks nothing.
        if (colon >= 0 && colon < at)
            masked.replace(colon + 1, at - colon - 1, Stars(at - colon - 1));
    }
    // Only password= values in the query are starred: ?password=abc&x=1 becomes ?password=***&x=1.
    const qsizetype query = masked.indexOf(QLatin1Char('?'), authority);
    if (query < 0)
        return masked;
    static const QRegularExpression password(QStringLiteral(R"([?&]password=([^&]*))"));
    QRegularExpressionMatchIterator matches = password.globalMatch(masked, query);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        masked.replace(match.capturedStart(1), match.capturedLength(1), Stars(match.capturedLength(1)));
    }
    return masked;
}

} // namespace

bool IsDatabaseConnection(const QString &journal)
{
    if (journal.startsWith(QLatin1String("postgresql://")) || journal.startsWith(QLatin1String("postgres://")))
        return true;
    // Only libpq's own keywords: a file may well be called "line=3.jsonl".
    static const QRegularExpression keyword(
        QStringLiteral(R"(^\s*(host|hostaddr|port|dbname|user|password|passfile|service|connect_timeout|sslmode|)"
                       R"(application_name|options|target_session_attrs|sslrootcert|sslcert|sslkey)\s*=)"));
    // Anchored at the start: "dbname=x" is a connection, "a dbname=x" is not.
    return keyword.match(journal).hasMatch();
}

QString MaskedConnection(const QString &connection)
{
    // Any text that is not a URI is masked as keywords, whatever IsDatabaseConnection says of it.
    if (connection.startsWith(QLatin1String("postgresql://")) || connection.startsWith(QLatin1String("postgres://")))
        return MaskedUri(connection);
    return MaskedKeywords(connection);
}
