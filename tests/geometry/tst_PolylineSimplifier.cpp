/*
 * Checks PolylineSimplifier on small hand-made paths whose result can be told beforehand: short
 * input, straight runs, corners, a staircase, a closed outline and nearly equal points. Each test
 * makes its own simplifier, so a tolerance set in one cannot reach another. Several tests check
 * only properties of the output, such as kept ends and corners, and leave the exact points open.
 */
#include <QTest>
#include <QVector2D>

#include <cmath>

#include "geometry/PolylineSimplifier.h"

using Path = std::vector<QVector2D>;

namespace {

// Unit steps along the diagonal y = x.
Path staircase(int steps)
{
    // Two points per step after the origin: staircase(2) gives (0,0), (1,0), (1,1), (2,1), (2,2).
    Path p{{0, 0}};
    for (int i = 0; i < steps; ++i) {
        p.push_back(QVector2D(float(i + 1), float(i)));
        p.push_back(QVector2D(float(i + 1), float(i + 1)));
    }
    return p;
}

double distanceToDiagonal(const QVector2D& p)
{
    return std::fabs(double(p.x()) - p.y()) / std::sqrt(2.0);
}

} // namespace

class TestPolylineSimplifier : public QObject
{
    Q_OBJECT
private slots:
    void threePointsUnchanged();
    void straightRunStaysOnTheLine();
    void rightAngleCornerStays();
    void staircaseIsStraightened();
    void closedOutputRepeatsFirstPoint();
    void nearPointsMerge();
    void toleranceSetsSpacing();
};

void TestPolylineSimplifier::threePointsUnchanged()
{
    PolylineSimplifier s;
    const Path in{{0, 0}, {1, 0}, {1, 1}};
    Path out;
    s.simplifyOpen(in, out);
    QCOMPARE(out, in);
    // The same out is passed again, so a call has to replace its contents, not append. Three
    // points come back without a repeated first point even when closed.
    s.simplifyClosed(in, out);
    QCOMPARE(out, in);
}

void TestPolylineSimplifier::straightRunStaysOnTheLine()
{
    PolylineSimplifier s;
    Path out;
    s.simplifyOpen({{0, 0}, {3, 0}, {6, 0}, {9, 0}, {12, 0}}, out);
    QCOMPARE(out.front(), QVector2D(0, 0));
    QCOMPARE(out.back(), QVector2D(12, 0));
    for (size_t i = 0; i < out.size(); ++i) {
        QCOMPARE(out[i].y(), 0.0f);
        if (i > 0)
            QVERIFY(out[i].x() > out[i - 1].x());
    }
}

void TestPolylineSimplifier::rightAngleCornerStays()
{
    PolylineSimplifier s;
    Path out;
    s.simplifyOpen({{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}}, out);
    QVERIFY(std::find(out.begin(), out.end(), QVector2D(10, 0)) != out.end());
    QCOMPARE(out.front(), QVector2D(0, 0));
    QCOMPARE(out.back(), QVector2D(10, 10));
}

void TestPolylineSimplifier::staircaseIsStraightened()
{
    PolylineSimplifier s;
    s.setTolerance(1.9f);
    const Path in = staircase(12);
    Path out;
    s.simplifyOpen(in, out);
    QCOMPARE(out.front(), in.front());
    QCOMPARE(out.back(), in.back());
    // With two points or fewer the loop below would check nothing and worst would pass as 0.
    QVERIFY(out.size() > 2);
    double worst = 0.0;
    for (size_t i = 1; i + 1 < out.size(); ++i)
        worst = std::max(worst, distanceToDiagonal(out[i]));
    // The raw steps reach 0.707 off the diagonal.
    QVERIFY2(worst < 0.45, qPrintable(QString::number(worst)));
}

void TestPolylineSimplifier::closedOutputRepeatsFirstPoint()
{
    PolylineSimplifier s;
    Path out;
    s.simplifyClosed({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, out);
    QVERIFY(out.size() >= 5);
    QCOMPARE(out.back(), out.front());
    // The right-angled corners stay.
    for (const QVector2D& corner : {QVector2D(10, 0), QVector2D(10, 10), QVector2D(0, 10)})
        QVERIFY(std::find(out.begin(), out.end(), corner) != out.end());
}

void TestPolylineSimplifier::nearPointsMerge()
{
    PolylineSimplifier s;
    Path out;
    // The close pairs lie about 0.0014 and 0.001 apart. Of the first pair the later point is kept,
    // of the second the earlier one.
    s.simplifyOpen({{0, 0}, {0.001f, 0.001f}, {5, 0}, {5.001f, 0}, {5, 5}}, out);
    // Two segments are left: their ends come back as they are.
    QCOMPARE(out, (Path{{0.001f, 0.001f}, {5, 0}, {5, 5}}));
    // 0.002 is wider than both gaps, so an unmerged pair would fail here.
    for (size_t i = 1; i < out.size(); ++i)
        QVERIFY((out[i] - out[i - 1]).length() > 0.002f);
}

void TestPolylineSimplifier::toleranceSetsSpacing()
{
    PolylineSimplifier s;
    QCOMPARE(s.shortLimit(), 1.0f);
    QCOMPARE(s.spacing(), 0.1f);
    s.setTolerance(2.0f);
    // 0.3 of the tolerance: 2.0 gives 0.6.
    QCOMPARE(s.spacing(), float(0.3 * 2.0f));
}

QTEST_APPLESS_MAIN(TestPolylineSimplifier)
#include "tst_PolylineSimplifier.moc"
