#include <QTest>

#include <cmath>

#include "common/TriangleListMeasures.h"
#include "geometry/ParalCutTris.h"
#include "support/MeshGenerators.h"

using Lists = std::vector<std::vector<QVector3D>>;

class TestParalCutTris : public QObject
{
    Q_OBJECT
private slots:
    void planeCounts_data();
    void planeCounts();
    void reversedRangeWorksTheSame();
    void slabMembership_data();
    void slabMembership();
    void triangleAcrossThreePlanes();
    void otherAxisComesBackInInputFrame();
    void cubeSurfaceIsKept();
};

void TestParalCutTris::planeCounts_data()
{
    QTest::addColumn<int>("planes");
    QTest::addColumn<int>("slabs");
    QTest::newRow("zero") << 0 << 2;
    QTest::newRow("one") << 1 << 2;
    QTest::newRow("four") << 4 << 5;
}

void TestParalCutTris::planeCounts()
{
    QFETCH(int, planes);
    QFETCH(int, slabs);
    ParalCutTris cutter;
    cutter.cut({}, 0, 0.0f, 10.0f, planes);
    QCOMPARE(int(cutter.buckets.size()), slabs);
    QCOMPARE(cutter.heights.front(), 10.0f / float(slabs));
    Lists out;
    cutter.getResult(out);
    QCOMPARE(int(out.size()), slabs);
}

void TestParalCutTris::reversedRangeWorksTheSame()
{
    ParalCutTris a;
    ParalCutTris b;
    a.cut({}, 0, 2.0f, 8.0f, 3);
    b.cut({}, 0, 8.0f, 2.0f, 3);
    QCOMPARE(a.heights, b.heights);
    QCOMPARE(a.lo, 2.0f);
    QCOMPARE(b.hi, 8.0f);
}

void TestParalCutTris::slabMembership_data()
{
    // One plane at z = 5.
    QTest::addColumn<std::vector<QVector3D>>("tri");
    QTest::addColumn<int>("lowerCount");
    QTest::addColumn<int>("upperCount");
    QTest::newRow("lowest corner on the plane starts above")
        << std::vector<QVector3D>{{0, 0, 5}, {1, 0, 6}, {0, 1, 7}} << 0 << 1;
    QTest::newRow("corner touching from below moves up whole")
        << std::vector<QVector3D>{{0, 0, 4.9995f}, {1, 0, 6}, {0, 1, 7}} << 0 << 1;
    // An edge within the tolerance of the plane counts as on it: the
    // triangle lies on the side of its third corner.
    QTest::newRow("edge touching from below moves up whole")
        << std::vector<QVector3D>{{0, 0, 4.9995f}, {1, 0, 4.9995f}, {0, 1, 8}} << 0 << 1;
    QTest::newRow("edge touching from above stays below whole")
        << std::vector<QVector3D>{{0, 0, 5.0005f}, {1, 0, 5.0005f}, {0, 1, 2}} << 1 << 0;
    QTest::newRow("crossing splits into three")
        << std::vector<QVector3D>{{0, 0, 4}, {1, 0, 4}, {0, 1, 8}} << 2 << 1;
    QTest::newRow("corner on the plane splits into two")
        << std::vector<QVector3D>{{0, 0, 5}, {1, 0, 4}, {0, 1, 8}} << 1 << 1;
}

void TestParalCutTris::slabMembership()
{
    QFETCH(std::vector<QVector3D>, tri);
    QFETCH(int, lowerCount);
    QFETCH(int, upperCount);
    ParalCutTris cutter;
    cutter.cut(tri, 0, 0.0f, 10.0f, 1);
    Lists out;
    cutter.getResult(out);
    QCOMPARE(int(out[0].size() / 3), lowerCount);
    QCOMPARE(int(out[1].size() / 3), upperCount);
    const double parts = TriangleListMeasures::area(out[0]) + TriangleListMeasures::area(out[1]);
    QVERIFY(std::fabs(parts - TriangleListMeasures::area(tri)) < 1e-4);
}

void TestParalCutTris::triangleAcrossThreePlanes()
{
    const std::vector<QVector3D> tri{{0, 0, 0.5f}, {4, 0, 0.5f}, {0, 1, 3.5f}};
    ParalCutTris cutter;
    cutter.cut(tri, 0, 0.0f, 4.0f, 3);
    Lists out;
    cutter.getResult(out);
    QCOMPARE(out.size(), size_t(4));
    double total = 0;
    for (size_t s = 0; s < out.size(); ++s) {
        QVERIFY2(!out[s].empty(), qPrintable(QString("slab %1").arg(s)));
        for (const QVector3D& v : out[s]) {
            QVERIFY(v.z() >= float(s) - 0.001f);
            QVERIFY(v.z() <= float(s + 1) + 0.001f);
        }
        total += TriangleListMeasures::area(out[s]);
    }
    QVERIFY(std::fabs(total - TriangleListMeasures::area(tri)) < 1e-4);
}

void TestParalCutTris::otherAxisComesBackInInputFrame()
{
    const std::vector<QVector3D> tri{{1, 2, 3}, {2, 3, 1}, {3, 1, 2}};
    ParalCutTris cutter;
    cutter.cut(tri, 1, 10.0f, 20.0f, 1);
    Lists out;
    cutter.getResult(out);
    QCOMPARE(out[0], tri);
    QVERIFY(out[1].empty());
}

void TestParalCutTris::cubeSurfaceIsKept()
{
    const auto cube = MeshGenerators::cube({0, 0, 0}, 10);
    for (int axis = 0; axis < 3; ++axis) {
        ParalCutTris cutter;
        cutter.cut(cube, axis, 0.0f, 10.0f, 6);
        Lists out;
        cutter.getResult(out);
        double total = 0;
        for (const auto& slab : out)
            total += TriangleListMeasures::area(slab);
        QVERIFY(std::fabs(total - 600.0) < 1e-2);
    }
}

QTEST_APPLESS_MAIN(TestParalCutTris)
#include "tst_ParalCutTris.moc"
