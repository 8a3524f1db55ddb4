/*
 * Checks how ClassifyReply sorts a chunk of received text into ConnectOk, Dropped or Kept, and
 * that DecodeReply turns bytes into characters without losing any.
 */
#include "protocol/Replies.h"

#include <QTest>

using namespace protocol;

class RepliesTest : public QObject {
    Q_OBJECT

private slots:
    void classify_data();
    void classify();
    void decodeKeepsEveryByte();
};

void RepliesTest::classify_data()
{
    QTest::addColumn<QString>("chunk");
    QTest::addColumn<ReplyKind>("kind");

    QTest::newRow("connect reply") << "connect ok" << ReplyKind::ConnectOk;
    QTest::newRow("connect reply inside text") << "\r\nxx connect ok\r\n" << ReplyKind::ConnectOk;
    // The exact lowercase "connect ok" wins wherever it sits. Other text holding OK is Dropped,
    // and the pieces of a split reply are Kept.
    QTest::newRow("connect reply beats OK") << "OK connect ok" << ReplyKind::ConnectOk;
    QTest::newRow("other capitals") << "Connect OK" << ReplyKind::Dropped;
    QTest::newRow("report lines with OK anywhere") << "IP : 10.1.2.3\r\nOK\r\nMask: 255.0.0.0\r\n" << ReplyKind::Dropped;
    QTest::newRow("first half of a split reply") << "connect " << ReplyKind::Kept;
    QTest::newRow("second half of a split reply") << "ok" << ReplyKind::Kept;
    QTest::newRow("report line") << "Reset: 60\r\n" << ReplyKind::Kept;
    QTest::newRow("empty") << "" << ReplyKind::Kept;
}

void RepliesTest::classify()
{
    QFETCH(QString, chunk);
    QFETCH(ReplyKind, kind);
    QCOMPARE(ClassifyReply(chunk), kind);
}

void RepliesTest::decodeKeepsEveryByte()
{
    // Each byte, NUL and values above 0x7f included, must become the character with the same code,
    // so 8 bytes give 8 characters.
    const QString text = DecodeReply(QByteArray::fromHex("41000d0a7f80e9ff"));
    QString expected = QStringLiteral("A");
    for (char16_t c : {0x00, 0x0d, 0x0a, 0x7f, 0x80, 0xe9, 0xff})
        expected += QChar(c);
    QCOMPARE(text.size(), 8);
    QCOMPARE(text, expected);
}

QTEST_GUILESS_MAIN(RepliesTest)
#include "tst_replies.moc"
