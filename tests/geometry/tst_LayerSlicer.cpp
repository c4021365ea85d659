#include <QTest>
#include <QVector2D>

#include <cmath>
#include <memory>

#include "core/PathUtils.h"
#include "geometry/LayerSlicer.h"
#include "support/MeshGenerators.h"

namespace {

// Owns the triangles handed to the slicer.
struct TriSet
{
    explicit TriSet(const MeshGenerators::TriangleList& list)
    {
        for (size_t i = 0; i + 2 < list.size(); i += 3) {
            auto t = std::make_unique<SliceTri>();
            for (int k = 0; k < 3; ++k)
                t->corners[k] = list[i + size_t(k)];
            t->normal = QVector3D::normal(list[i], list[i + 1], list[i + 2]);
            ptrs.push_back(t.get());
            owned.push_back(std::move(t));
        }
    }
    std::vector<std::unique_ptr<SliceTri>> owned;
    std::vector<SliceTri*> ptrs;
};

double contoursArea(const std::vector<std::vector<QVector2D>>& contours)
{
    double a = 0;
    for (const auto& c : contours)
        a += printerHelper::polygonArea(c);
    return a;
}

} // namespace

class TestLayerSlicer : public QObject
{
    Q_OBJECT
private slots:
    void cubeGivesOneCounterClockwiseContour();
    void sphereSectionMatchesArea_data();
    void sphereSectionMatchesArea();
    void ringGivesOuterAndHole();
    void graphOnlyKeepsGraph();
    void levelTrianglesContributeNothing();
    void otherAxesUseTheirFrameAndRestoreTriangles();
    void singleSegmentGivesNoContour();
    void farApartOpenPathsAreClosed();
    void manyOpenPathsJoinByTolerance();
    void cleanStepMergesDuplicates();
    void deleteTrisEmptiesList();
};

void TestLayerSlicer::cubeGivesOneCounterClockwiseContour()
{
    TriSet tris(MeshGenerators::cube({0, 0, 0}, 10));
    LayerSlicer slicer;
    slicer.slice(tris.ptrs, 5.0f, 0, LayerSlicerPara());
    QCOMPARE(slicer.contours.size(), size_t(1));
    const auto& c = slicer.contours[0];
    QCOMPARE(c.front(), c.back());
    QVERIFY(std::fabs(printerHelper::polygonArea(c) - 100.0) < 1e-3);
    // Four corners and the four crossings of the side diagonals, each once.
    QCOMPARE(slicer.getPoints().size(), size_t(8));
    QCOMPARE(c.size(), size_t(9));
}

void TestLayerSlicer::sphereSectionMatchesArea_data()
{
    QTest::addColumn<float>("z");
    QTest::newRow("equator") << 0.0f;
    QTest::newRow("upper") << 6.3f;
    QTest::newRow("lower") << -8.1f;
}

void TestLayerSlicer::sphereSectionMatchesArea()
{
    QFETCH(float, z);
    const float r = 10.0f;
    TriSet tris(MeshGenerators::sphere(r, 200, 200));
    LayerSlicer slicer;
    slicer.slice(tris.ptrs, z, 0, LayerSlicerPara());
    QCOMPARE(slicer.contours.size(), size_t(1));
    const double expected = M_PI * (double(r) * r - double(z) * z);
    const double area = contoursArea(slicer.contours);
    QVERIFY2(std::fabs(area - expected) / expected < 1e-3,
             qPrintable(QString::number(area) + " vs " + QString::number(expected)));
}

void TestLayerSlicer::ringGivesOuterAndHole()
{
    TriSet tris(MeshGenerators::torus(10, 3, 48, 24));
    LayerSlicer slicer;
    slicer.slice(tris.ptrs, 0.5f, 0, LayerSlicerPara());
    QCOMPARE(slicer.contours.size(), size_t(2));
    int positive = 0, negative = 0;
    for (const auto& c : slicer.contours) {
        QCOMPARE(c.front(), c.back());
        (printerHelper::polygonArea(c) > 0 ? positive : negative)++;
    }
    QCOMPARE(positive, 1);
    QCOMPARE(negative, 1);
    QVERIFY(contoursArea(slicer.contours) > 0);
}

void TestLayerSlicer::graphOnlyKeepsGraph()
{
    TriSet tris(MeshGenerators::cube({0, 0, 0}, 10));
    LayerSlicer slicer;
    LayerSlicerPara para;
    para.graphOnly = true;
    slicer.slice(tris.ptrs, 5.0f, 0, para);
    QVERIFY(slicer.contours.empty());
    QCOMPARE(slicer.getPoints().size(), size_t(8));
    for (const auto& joints : slicer.getEdges())
        QCOMPARE(joints.size(), size_t(2));
}

void TestLayerSlicer::levelTrianglesContributeNothing()
{
    // The cube's top face lies exactly at the height; only side triangles
    // reaching up to it count.
    MeshGenerators::TriangleList flat = {{0, 0, 5}, {10, 0, 5}, {10, 10, 5}};
    TriSet tris(flat);
    LayerSlicer slicer;
    slicer.slice(tris.ptrs, 5.0f, 0, LayerSlicerPara());
    QVERIFY(slicer.getPoints().empty());
    QVERIFY(slicer.contours.empty());
}

void TestLayerSlicer::otherAxesUseTheirFrameAndRestoreTriangles()
{
    TriSet tris(MeshGenerators::cube({1, 2, 3}, 4));
    const QVector3D before = tris.owned[5]->corners[1];
    LayerSlicer slicer;
    slicer.slice(tris.ptrs, 2.5f, 1, LayerSlicerPara());
    QCOMPARE(slicer.contours.size(), size_t(1));
    const Box2f b = Box2f::fromPoints(slicer.contours[0]);
    // (y, z) frame.
    QCOMPARE(b.minX, 2.0f);
    QCOMPARE(b.maxX, 6.0f);
    QCOMPARE(b.minY, 3.0f);
    QCOMPARE(b.maxY, 7.0f);
    QVERIFY(printerHelper::polygonArea(slicer.contours[0]) > 0);
    QCOMPARE(tris.owned[5]->corners[1], before);

    slicer.slice(tris.ptrs, 4.0f, 2, LayerSlicerPara());
    QCOMPARE(slicer.contours.size(), size_t(1));
    const Box2f c = Box2f::fromPoints(slicer.contours[0]);
    // (z, x) frame.
    QCOMPARE(c.minX, 3.0f);
    QCOMPARE(c.minY, 1.0f);
}

void TestLayerSlicer::singleSegmentGivesNoContour()
{
    TriSet tris(MeshGenerators::TriangleList{{0, 0, 0}, {10, 0, 0}, {0, 0, 10}});
    LayerSlicer slicer;
    slicer.slice(tris.ptrs, 5.0f, 0, LayerSlicerPara());
    QCOMPARE(slicer.getPoints().size(), size_t(2));
    QVERIFY(slicer.contours.empty());
}

void TestLayerSlicer::farApartOpenPathsAreClosed()
{
    // Two open "C" shapes of a cube with a face missing: the remaining open
    // section is a three-sided path that the greedy joining closes.
    MeshGenerators::TriangleList cube = MeshGenerators::cube({0, 0, 0}, 10);
    cube.erase(cube.begin() + 18, cube.begin() + 24); // the +x side
    TriSet tris(cube);
    LayerSlicer slicer;
    slicer.slice(tris.ptrs, 5.0f, 0, LayerSlicerPara());
    QCOMPARE(slicer.contours.size(), size_t(1));
    const auto& c = slicer.contours[0];
    QCOMPARE(c.front(), c.back());
    QVERIFY(std::fabs(std::fabs(printerHelper::polygonArea(c)) - 100.0) < 1e-3);
}

void TestLayerSlicer::manyOpenPathsJoinByTolerance()
{
    // One band of triangles in six around the equator is dropped: 120 open
    // arcs whose ends lie one band (about 0.09) apart, more than the greedy
    // joining takes, so the tolerance passes chain them into one outline.
    const int slices = 720;
    MeshGenerators::TriangleList sphere = MeshGenerators::sphere(10, 40, slices);
    MeshGenerators::TriangleList kept;
    for (size_t i = 0; i + 2 < sphere.size(); i += 3) {
        const QVector3D c = (sphere[i] + sphere[i + 1] + sphere[i + 2]) / 3;
        double phi = std::atan2(double(c.y()), double(c.x()));
        if (phi < 0)
            phi += 2 * M_PI;
        const int band = int(phi / (2 * M_PI) * slices);
        if (band % 6 != 0 || std::fabs(c.z()) > 1.0f)
            kept.insert(kept.end(), {sphere[i], sphere[i + 1], sphere[i + 2]});
    }
    TriSet tris(kept);
    LayerSlicer slicer;
    slicer.slice(tris.ptrs, 0.1f, 0, LayerSlicerPara());
    QCOMPARE(slicer.contours.size(), size_t(1));
    const double expected = M_PI * (100.0 - 0.01);
    QVERIFY(std::fabs(printerHelper::polygonArea(slicer.contours[0]) - expected) / expected < 0.01);
}

void TestLayerSlicer::cleanStepMergesDuplicates()
{
    // Two coincident cubes give two copies of one contour; cleaning keeps one.
    MeshGenerators::TriangleList both = MeshGenerators::cube({0, 0, 0}, 10);
    MeshGenerators::TriangleList second = MeshGenerators::cube({0.001f, 0, 0}, 10);
    both.insert(both.end(), second.begin(), second.end());
    TriSet tris(both);
    LayerSlicer slicer;
    LayerSlicerPara para;
    para.cleanContours = true;
    slicer.slice(tris.ptrs, 5.0f, 0, para);
    QCOMPARE(slicer.contours.size(), size_t(1));
    QCOMPARE(slicer.contours[0].front(), slicer.contours[0].back());
    QVERIFY(std::fabs(printerHelper::polygonArea(slicer.contours[0]) - 100.0) < 0.05);
}

void TestLayerSlicer::deleteTrisEmptiesList()
{
    MeshGenerators::TriangleList cube = MeshGenerators::cube({0, 0, 0}, 10);
    std::vector<SliceTri*> tris;
    for (size_t i = 0; i < cube.size(); i += 3) {
        auto* t = new SliceTri;
        for (int k = 0; k < 3; ++k)
            t->corners[k] = cube[i + size_t(k)];
        t->normal = QVector3D::normal(cube[i], cube[i + 1], cube[i + 2]);
        tris.push_back(t);
    }
    LayerSlicer slicer;
    LayerSlicerPara para;
    para.deleteTris = true;
    slicer.slice(tris, 5.0f, 0, para);
    QVERIFY(tris.empty());
    QCOMPARE(slicer.contours.size(), size_t(1));
}

QTEST_APPLESS_MAIN(TestLayerSlicer)
#include "tst_LayerSlicer.moc"
