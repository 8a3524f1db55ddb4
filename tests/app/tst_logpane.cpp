#include "app/LogPane.h"

#include <QTextBlock>
#include <QtTest>

class LogPaneTest : public QObject
{
    Q_OBJECT
private slots:
    void appendKeepsTextExactAndCaretAtEnd();
    void lengthLimit_data();
    void lengthLimit();
    void viewShowsPlainLines_data();
    void viewShowsPlainLines();
    void veryLongLineIsBrokenInTheViewOnly();
};

void LogPaneTest::appendKeepsTextExactAndCaretAtEnd()
{
    LogPane log;
    log.setText("detected.");
    QCOMPARE(log.SelStart(), 9);
    log.AppendText("\r\nset settings");
    QCOMPARE(log.Text(), QString("detected.\r\nset settings"));
    QCOMPARE(log.SelStart(), log.Text().size());
    QCOMPARE(log.textCursor().position(), log.document()->characterCount() - 1);
    log.AppendText(QString());
    QCOMPARE(log.Text(), QString("detected.\r\nset settings"));
    log.setText(QString());
    QCOMPARE(log.Text(), QString());
    QCOMPARE(log.SelStart(), 0);
}

void LogPaneTest::lengthLimit_data()
{
    QTest::addColumn<qsizetype>("before");
    QTest::addColumn<QString>("message");
    QTest::addColumn<qsizetype>("after");
    QTest::newRow("exactly the limit stays") << LogPane::MaxLength - 5 << "\r\nabc" << LogPane::MaxLength;
    QTest::newRow("one over empties all") << LogPane::MaxLength - 4 << "\r\nabc" << qsizetype(0);
    QTest::newRow("one character at the limit") << LogPane::MaxLength << "x" << qsizetype(0);
}

void LogPaneTest::lengthLimit()
{
    QFETCH(qsizetype, before);
    QFETCH(QString, message);
    QFETCH(qsizetype, after);
    LogPane log;
    log.setText(QString(before, QLatin1Char('a')));
    QCOMPARE(log.Text().size(), before);
    log.AppendText(message);
    QCOMPARE(log.Text().size(), after);
    QCOMPARE(log.SelStart(), after);
    if (after > 0) {
        QVERIFY(log.Text().endsWith(message));
        return;
    }
    QCOMPARE(log.document()->characterCount(), 1); // an empty document
    // The log goes on after being emptied.
    log.AppendText("\r\nnext");
    QCOMPARE(log.Text(), QString("\r\nnext"));
    QCOMPARE(log.SelStart(), 6);
}

void LogPaneTest::viewShowsPlainLines_data()
{
    QTest::addColumn<QStringList>("appends");
    QTest::addColumn<QString>("shown");
    QTest::newRow("CR LF") << QStringList{"COM3\r\n", "detected.", "\r\nset settings"}
                           << "COM3\ndetected.\nset settings";
    QTest::newRow("CR LF split over two appends") << QStringList{"connect ok\r", "\nnext"} << "connect ok\nnext";
    QTest::newRow("markup stays text") << QStringList{"<b>bold</b> &amp; <a href='x'>link</a>"}
                                       << "<b>bold</b> &amp; <a href='x'>link</a>";
}

void LogPaneTest::viewShowsPlainLines()
{
    QFETCH(QStringList, appends);
    QFETCH(QString, shown);
    LogPane log;
    for (const QString &message : appends)
        log.AppendText(message);
    QCOMPARE(log.Text(), appends.join(QString()));
    QCOMPARE(log.toPlainText(), shown);
    QVERIFY(log.isReadOnly());
    QVERIFY(!log.isUndoRedoEnabled());
}

void LogPaneTest::veryLongLineIsBrokenInTheViewOnly()
{
    LogPane log;
    const QString line(50000, QLatin1Char('z'));
    log.AppendText(line);
    log.AppendText(line);
    QCOMPARE(log.Text(), line + line);
    QVERIFY(log.document()->blockCount() > 10);
    QVERIFY(log.document()->findBlockByNumber(0).length() < 10000);
    QCOMPARE(log.toPlainText().remove('\n'), line + line);
}

QTEST_MAIN(LogPaneTest)
#include "tst_logpane.moc"
