#include "slicer/RoundHalfAway.h"

#include <QtTest>

#include <cmath>
#include <limits>

// The greys of coverage runs are rounded without the library call: every
// value must round as std::lround rounds it, halves and their neighbours
// most of all.
class tst_RoundHalfAway : public QObject
{
    Q_OBJECT
private slots:
    void roundsAsLround_data();
    void roundsAsLround();
    void roundsEveryGreyStepAsLround();
};

void tst_RoundHalfAway::roundsAsLround_data()
{
    QTest::addColumn<double>("value");
    const double below = std::nextafter(0.5, 0.0), above = std::nextafter(0.5, 1.0);
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative zero") << -0.0;
    QTest::newRow("just below a half") << below;
    QTest::newRow("a half") << 0.5;
    QTest::newRow("just above a half") << above;
    QTest::newRow("minus just below a half") << -below;
    QTest::newRow("minus a half") << -0.5;
    QTest::newRow("two and a half") << 2.5;
    QTest::newRow("minus two and a half") << -2.5;
    QTest::newRow("just below 254.5") << std::nextafter(254.5, 0.0);
    QTest::newRow("254.5") << 254.5;
    QTest::newRow("full grey of a barely full cell") << 0.9999 * 255;
    QTest::newRow("covered thrice") << 3.0000001 * 255;
    QTest::newRow("just below the limit") << std::nextafter(1073741824.0, 0.0);
    QTest::newRow("half below the limit") << 1073741823.5;
    QTest::newRow("the limit") << 1073741824.0;
    QTest::newRow("past the limit") << 1073741824.5 + 1.0;
    QTest::newRow("minus the limit") << -1073741824.0;
}

void tst_RoundHalfAway::roundsAsLround()
{
    QFETCH(double, value);
    QCOMPARE(roundHalfAway(value), int(std::lround(value)));
}

// Every product of a float share sum and a grey level lands on a double
// near the halves; the steps of one ulp around each half up to 32 full
// greys cover them.
void tst_RoundHalfAway::roundsEveryGreyStepAsLround()
{
    for (int twice = -2 * 32 * 255 - 1; twice <= 2 * 32 * 255 + 1; ++twice) {
        double value = twice / 2.0;
        for (int step = 0; step < 4; ++step)
            value = std::nextafter(value, -std::numeric_limits<double>::infinity());
        for (int step = 0; step < 9; ++step) {
            QVERIFY2(roundHalfAway(value) == int(std::lround(value)), qPrintable(QString::number(value, 'g', 17)));
            value = std::nextafter(value, std::numeric_limits<double>::infinity());
        }
    }
}

QTEST_MAIN(tst_RoundHalfAway)
#include "tst_RoundHalfAway.moc"
