#include "app/RawImage.h"

#include <QtTest>

// The pictures the window shows are decoded at build time; what it shows must be exactly the
// PNG that is kept in the sources.
class RawImageTest : public QObject
{
    Q_OBJECT
private slots:
    void sameAsThePng_data();
    void sameAsThePng();
    void missingResourceIsNull();
};

void RawImageTest::sameAsThePng_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("png");
    QTest::addColumn<QSize>("size");
    QTest::newRow("banner") << ":/app/banner.raw"
                            << "banner.png" << QSize(597, 96);
    QTest::newRow("icon") << ":/app/vx3915-set.raw"
                          << "vx3915-set.png" << QSize(256, 256);
}

void RawImageTest::sameAsThePng()
{
    QFETCH(QString, resource);
    QFETCH(QString, png);
    QFETCH(QSize, size);
    const QImage expected(qEnvironmentVariable("VX3915_RESOURCES") + '/' + png);
    QVERIFY(!expected.isNull());
    const QImage shown = RawImage(resource);
    QCOMPARE(shown.size(), size);
    QCOMPARE(shown.format(), expected.format());
    QVERIFY(shown == expected);
}

void RawImageTest::missingResourceIsNull()
{
    QVERIFY(RawImage(":/app/no-such-picture.raw").isNull());
}

QTEST_GUILESS_MAIN(RawImageTest)
#include "tst_rawimage.moc"
