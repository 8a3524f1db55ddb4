/*
 * Checks two functions on the --journal argument. IsDatabaseConnection must tell PostgreSQL
 * connection strings (URIs with either scheme, keyword lists, a service name) from journal file
 * paths. MaskedConnection must hide passwords for display. Both tests are data-driven, one row per
 * case, and each masked text must keep the length of its input.
 */
#include "journal/ConnectionText.h"

#include <QTest>

// How --journal tells a database from a file, and how a connection is shown.
class CtlConnectionTextTest : public QObject
{
    Q_OBJECT
private slots:
    void databaseOrFile_data();
    void databaseOrFile();
    void passwordIsMasked_data();
    void passwordIsMasked();
};

void CtlConnectionTextTest::databaseOrFile_data()
{
    QTest::addColumn<QString>("journal");
    QTest::addColumn<bool>("database");
    QTest::newRow("uri") << "postgresql://bench@db.example/line" << true;
    QTest::newRow("short scheme") << "postgres:///line?host=/run/postgresql" << true;
    QTest::newRow("keywords with a socket path") << "host=/run/postgresql dbname=line" << true;
    QTest::newRow("service") << "service=line" << true;
    QTest::newRow("file") << "line.jsonl" << false;
    // This row and the next hold '=' yet are files, so the decision cannot rest on a '=' alone;
    // the keyword row above has one too and is a database.
    QTest::newRow("file with = in its name") << "run=3.jsonl" << false;
    QTest::newRow("path") << "/var/lib/line/host=a.jsonl" << false;
}

void CtlConnectionTextTest::databaseOrFile()
{
    QFETCH(QString, journal);
    QFETCH(bool, database);
    QCOMPARE(IsDatabaseConnection(journal), database);
}

void CtlConnectionTextTest::passwordIsMasked_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("shown");
    QTest::newRow("uri user:password") << "postgresql://bench:s3cret@db/line" << "postgresql://bench:******@db/line";
    // The password runs up to the last '@' before the host, so the three characters of the
    // password become three stars, its own '@' included, and user and host are kept.
    QTest::newRow("uri password with @") << "postgres://bench:a@b@db:5432/line" << "postgres://bench:***@db:5432/line";
    QTest::newRow("uri without password") << "postgresql://bench@db/line" << "postgresql://bench@db/line";
    QTest::newRow("uri query password") << "postgresql:///line?host=/tmp&password=s3cret&port=5"
                                        << "postgresql:///line?host=/tmp&password=******&port=5";
    // An '@' in the path after the host separates no password, so nothing is masked.
    QTest::newRow("uri with @ in the path") << "postgresql://db/line@x" << "postgresql://db/line@x";
    QTest::newRow("keyword") << "host=db password=s3cret dbname=line" << "host=db password=****** dbname=line";
    QTest::newRow("keyword spaced") << "password = s3cret host=db" << "password = ****** host=db";
    // A quoted value is masked with its quotes and its escaped quote: the quoted value in the row
    // is nine characters, so it becomes nine stars.
    QTest::newRow("keyword quoted") << "host=db password='a b\\' c' dbname=x" << "host=db password=********* dbname=x";
    // passfile only names where a password is kept, so its value is shown as it is.
    QTest::newRow("passfile is no password") << "host=db passfile=/p" << "host=db passfile=/p";
    QTest::newRow("file") << "line.jsonl" << "line.jsonl";
}

void CtlConnectionTextTest::passwordIsMasked()
{
    QFETCH(QString, connection);
    QFETCH(QString, shown);
    QCOMPARE(MaskedConnection(connection), shown);
    // Each hidden character becomes exactly one star, so the shown text is as long as the
    // connection string.
    QCOMPARE(MaskedConnection(connection).size(), connection.size());
}

QTEST_GUILESS_MAIN(CtlConnectionTextTest)
#include "tst_connectiontext.moc"
