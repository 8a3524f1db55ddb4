/*
 * Checks the arithmetic behind the detection's progress bar: PlanDetection turns speed and parity
 * counts and a bar range into an attempt count and a per-attempt step, and ProgressValueOf rounds
 * an accumulated position to the bar's integer value.
 */
#include "workflows/DetectionProgress.h"

#include <QTest>

class DetectionProgressTest : public QObject
{
    Q_OBJECT
private slots:
    void plan()
    {
        const DetectionPlan p = PlanDetection(9, 3, 0, 100);
        QCOMPARE(p.attempts, 27);
        QCOMPARE(p.range, 100);
        // 9 speeds times 3 parities make 27 attempts; each one moves the bar by 100/27, about
        // 3.70.
        QCOMPARE(p.step, 100.0 / 27.0);
    }

    // The bar's value after each of the 27 attempts, accumulated as the detection does it.
    void valuesOfEveryAttempt()
    {
        const QList<int> expected = {4, 7, 11, 15, 19, 22, 26, 30, 33, 37, 41, 44, 48, 52,
                                     56, 59, 63, 67, 70, 74, 78, 81, 85, 89, 93, 96, 100};
        const DetectionPlan p = PlanDetection(9, 3, 0, 100);
        double position = 0;
        QList<int> values;
        for (int k = 0; k < p.attempts; ++k) {
            // The position is summed per attempt, so after two attempts it is about 7.41, which
            // shows as 7.
            position += p.step;
            values << ProgressValueOf(position);
        }
        QCOMPARE(values, expected);
    }

    void tiesGoToEven_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("value");
        // Exact halves go to the even neighbour: 0.5 gives 0 and 2.5 gives 2, while 2.51 is past
        // the half and gives 3.
        QTest::newRow("0.5") << 0.5 << 0;
        QTest::newRow("1.5") << 1.5 << 2;
        QTest::newRow("2.5") << 2.5 << 2;
        QTest::newRow("2.51") << 2.51 << 3;
    }
    void tiesGoToEven()
    {
        QFETCH(double, position);
        QFETCH(int, value);
        QCOMPARE(ProgressValueOf(position), value);
    }
};

QTEST_GUILESS_MAIN(DetectionProgressTest)
#include "tst_detectionprogress.moc"
