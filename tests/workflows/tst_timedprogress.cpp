#include "workflows/TimedProgress.h"

#include <QTest>

class TimedProgressTest : public QObject
{
    Q_OBJECT
private slots:
    // The bar's values from the first tick to the last: the wait ends exactly at the maximum,
    // after the named number of ticks.
    void everyTickOfAWait_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("ticks");
        QTest::newRow("100 ticks over 0..100") << 0 << 100 << 100;
        QTest::newRow("40 ticks over 0..100") << 0 << 100 << 40;
        QTest::newRow("3 ticks over 0..100") << 0 << 100 << 3;
        QTest::newRow("7 ticks over 10..20") << 10 << 20 << 7;
    }
    void everyTickOfAWait()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, ticks);
        int value = minimum;
        for (int k = 1; k <= ticks; ++k) {
            const int next = ValueAfterTick(value, minimum, maximum, ticks);
            QVERIFY2(next > value, qPrintable(QString("tick %1 stays at %2").arg(k).arg(value)));
            QCOMPARE(next, minimum + int(qint64(k) * (maximum - minimum) / ticks));
            value = next;
        }
        QCOMPARE(value, maximum);
    }

    void oneStepPerTickWhenTicksFillTheRange()
    {
        QCOMPARE(ValueAfterTick(0, 0, 100, 100), 1);
        QCOMPARE(ValueAfterTick(99, 0, 100, 100), 100);
        QCOMPARE(ValueAfterTick(3, 0, 8, 4), 6); // a value between steps counts as the step above it
    }
};

QTEST_APPLESS_MAIN(TimedProgressTest)
#include "tst_timedprogress.moc"
