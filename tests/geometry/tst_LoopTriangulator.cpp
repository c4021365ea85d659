#include <QTest>

#include <algorithm>
#include <cmath>

#include "geometry/LoopTriangulator.h"
#include "geometry/Triangulate.h"

using Loop = std::vector<QVector3D>;

namespace {

bool allFrom(const Loop& tris, const std::vector<Loop>& loops)
{
    for (const QVector3D& v : tris) {
        bool found = false;
        for (const Loop& l : loops)
            found = found || std::find(l.begin(), l.end(), v) != l.end();
        if (!found)
            return false;
    }
    return true;
}

double area(const Loop& tris)
{
    double a = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3)
        a += 0.5 * double(QVector3D::crossProduct(tris[i + 1] - tris[i], tris[i + 2] - tris[i]).length());
    return a;
}

} // namespace

class TestLoopTriangulator : public QObject
{
    Q_OBJECT
private slots:
    void squareInXY();
    void verticalSquareWithRotation();
    void repeatedClosingPointIsDropped();
    void outlineWithHole();
};

void TestLoopTriangulator::squareInXY()
{
    const std::vector<Loop> loops{{{0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {0, 10, 1}}};
    LoopTriangulator lt;
    lt.triangulate(loops, {0, 0, 1}, false);
    Loop out;
    lt.getTriangles(out, TriangulateTri::Solid);
    QCOMPARE(out.size(), size_t(6));
    QVERIFY(allFrom(out, loops));
    QVERIFY(std::fabs(area(out) - 100.0) < 1e-4);
}

void TestLoopTriangulator::verticalSquareWithRotation()
{
    const std::vector<Loop> loops{{{3, 0, 0}, {3, 5, 0}, {3, 5, 5}, {3, 0, 5}}};
    LoopTriangulator lt;
    lt.triangulate(loops, {1, 0, 0}, true);
    Loop out;
    lt.getTriangles(out, TriangulateTri::Solid);
    QCOMPARE(out.size(), size_t(6));
    QVERIFY(allFrom(out, loops));
    for (const QVector3D& v : out)
        QCOMPARE(v.x(), 3.0f);
}

void TestLoopTriangulator::repeatedClosingPointIsDropped()
{
    const std::vector<Loop> loops{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0.001f, 0, 0}}};
    LoopTriangulator lt;
    lt.triangulate(loops, {0, 0, 1}, false);
    QCOMPARE(lt.loops[0].size(), size_t(4));
    Loop out;
    lt.getTriangles(out, TriangulateTri::Solid);
    QCOMPARE(out.size(), size_t(6));
}

void TestLoopTriangulator::outlineWithHole()
{
    const std::vector<Loop> loops{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                                  {{3, 3, 0}, {3, 7, 0}, {7, 7, 0}, {7, 3, 0}}};
    LoopTriangulator lt;
    lt.triangulate(loops, {0, 0, 1}, false);
    Loop out;
    lt.getTriangles(out, TriangulateTri::Solid);
    QVERIFY(allFrom(out, loops));
    QVERIFY(std::fabs(area(out) - 84.0) < 1e-3);
    lt.getTriangles(out, TriangulateTri::Hole);
    QVERIFY(std::fabs(area(out) - 16.0) < 1e-3);
}

QTEST_APPLESS_MAIN(TestLoopTriangulator)
#include "tst_LoopTriangulator.moc"
