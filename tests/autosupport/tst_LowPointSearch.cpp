#include <QtTest>

#include "autosupport/DetermineSupPnt.h"
#include "autosupport/DetermineSupPnt_determineLowPnts.h"
#include "core/Model.h"
#include "jobs/Job.h"
#include "support/OverhangModels.h"
#include "support/SupportPara.h"

using namespace OverhangModels;

class TestLowPointSearch : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void denseClustersAreThinnedOut_data();
    void denseClustersAreThinnedOut();
    void gridTestNeedsCrossings();
    void gridTestFindsShallowDips_data();
    void gridTestFindsShallowDips();
    void gridTestLooksBesideOutlineVertices_data();
    void gridTestLooksBesideOutlineVertices();
    void gridTestLooksPastALowRidge_data();
    void gridTestLooksPastALowRidge();
    void meshTestRejectsWideFlatBottoms_data();
    void meshTestRejectsWideFlatBottoms();
    void meshTestKeepsTipsBehindARidge_data();
    void meshTestKeepsTipsBehindARidge();
    void cancelledSearchStartsNoTask();

private:
    void replaceModel(const TriangleList& triangles);

    Model* model = nullptr;
    DetermineSupPnt det;
};

void TestLowPointSearch::init()
{
    SupportPara* para = SupportPara::getInstance();
    para->supportDensity = 100;
    para->supportMiddleDiameter = 1.0;
    para->autoSupportAngle = 45;
    model = makeModel(MeshGenerators::cube(QVector3D(0, 0, 0), 10));
    det.setup(model, false, nullptr);
}

void TestLowPointSearch::cleanup()
{
    det.invalidate();
    delete model;
    model = nullptr;
}

void TestLowPointSearch::replaceModel(const TriangleList& triangles)
{
    det.invalidate();
    delete model;
    model = makeModel(triangles);
    det.setup(model, false, nullptr);
}

void TestLowPointSearch::denseClustersAreThinnedOut_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("kept");
    QTest::newRow("ten in one bucket") << 10 << 10;
    QTest::newRow("eleven in one bucket") << 11 << 0;
}

void TestLowPointSearch::denseClustersAreThinnedOut()
{
    QFETCH(int, count);
    QFETCH(int, kept);
    DetermineSupPnt_determineLowPnts search(&det);
    QVector<QVector3D> candidates;
    for (int i = 0; i < count; ++i)
        candidates << QVector3D(5.5f, 5.5f, 0.09f * float(count - i));
    // One more bucket holds a single point far away, kept either way.
    candidates << QVector3D(1.5f, 1.5f, 0);
    search.thinCandidates(candidates);
    QCOMPARE(candidates.size(), kept + 1);
    for (int i = 1; i < kept; ++i)
        QVERIFY(candidates[i - 1].z() <= candidates[i].z());
}

void TestLowPointSearch::gridTestNeedsCrossings()
{
    DetermineSupPnt_determineLowPnts search(&det);
    // Beside the block the column is empty.
    QVERIFY(!search.isGridLowPoint(QVector3D(-0.45f, 5, 0)));
    // The flat bottom of the block does not rise around its points.
    QVERIFY(!search.isGridLowPoint(QVector3D(5, 5, 0)));
    // No crossing at the height of the point and nothing in the eight
    // neighbouring columns: accepted.
    DetermineSupPntData& d = det.data();
    const int c = d.grid->cellIndexOf(5, 5);
    for (int offset : d.neighbourOffsets)
        d.cell(c + offset).crossings.clear();
    QVERIFY(search.isGridLowPoint(QVector3D(5, 5, -100)));
}

// A rectangular block up to z = top whose bottom is a fan from apex to its
// outline (counter-clockwise seen from above; apex may be one of its points).
static TriangleList blockWithFanBottom(const QVector3D& apex, const std::vector<QVector3D>& outline, float top)
{
    TriangleList t;
    QVector2D lo(outline[0].x(), outline[0].y()), hi = lo;
    for (size_t i = 0; i < outline.size(); ++i) {
        const QVector3D& a = outline[i];
        const QVector3D& b = outline[(i + 1) % outline.size()];
        if (a != apex && b != apex)
            t.insert(t.end(), {apex, b, a});
        MeshGenerators::addQuad(t, a, b, QVector3D(b.x(), b.y(), top), QVector3D(a.x(), a.y(), top));
        lo = QVector2D(std::min(lo.x(), a.x()), std::min(lo.y(), a.y()));
        hi = QVector2D(std::max(hi.x(), a.x()), std::max(hi.y(), a.y()));
    }
    MeshGenerators::addQuad(t, {lo.x(), lo.y(), top}, {hi.x(), lo.y(), top}, {hi.x(), hi.y(), top},
                            {lo.x(), hi.y(), top});
    orientOutward(t);
    return t;
}

// A block 10 x 10 x 1 whose bottom sinks to its lowest point at the middle:
// its edges lie rim higher than that point.
static TriangleList blockWithSunkenBottom(float rim)
{
    return blockWithFanBottom({5, 5, 0}, {{0, 0, rim}, {10, 0, rim}, {10, 10, rim}, {0, 10, rim}}, 1);
}

void TestLowPointSearch::gridTestFindsShallowDips_data()
{
    QTest::addColumn<float>("rim");
    QTest::addColumn<bool>("accepted");
    // Rises 0.024 a millimetre: under 0.01 over three cells, more within
    // the cover of one support.
    QTest::newRow("shallow dip") << 0.12f << true;
    QTest::newRow("dip too shallow to tell from flat") << 0.02f << false;
    QTest::newRow("steep dip") << 0.9f << true;
}

void TestLowPointSearch::gridTestFindsShallowDips()
{
    QFETCH(float, rim);
    QFETCH(bool, accepted);
    replaceModel(blockWithSunkenBottom(rim));
    DetermineSupPnt_determineLowPnts search(&det);
    QCOMPARE(search.isGridLowPoint(QVector3D(5, 5, 0)), accepted);
}

// A block 10.04 x 10 x 5 whose bottom sinks to its lowest point at the
// middle of its left side, x = -0.04: the grid is laid out so that no sample
// column meets the block there, the next column inward lies 0.07 away.
static TriangleList blockSunkenAtItsSide(float rim)
{
    const QVector3D apex(-0.04f, 5, 0);
    return blockWithFanBottom(apex, {apex, {-0.04f, 0, rim}, {10, 0, rim}, {10, 10, rim}, {-0.04f, 10, rim}}, 5);
}

void TestLowPointSearch::gridTestLooksBesideOutlineVertices_data()
{
    QTest::addColumn<float>("rim");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("lowest point on the outline") << 0.9f << true;
    QTest::newRow("corner of a flat bottom") << 0.0f << false;
}

// A vertex on the outline may lie beside every sample column; it is a low
// point when the columns next to it rise around it, as the wide cap around
// it keeps the mesh test from accepting it.
void TestLowPointSearch::gridTestLooksBesideOutlineVertices()
{
    QFETCH(float, rim);
    QFETCH(bool, accepted);
    replaceModel(blockSunkenAtItsSide(rim));
    const QVector3D p(-0.04f, 5, 0);
    const SupPntGrid& g = *det.grid();
    QVERIFY(g.cells[size_t(g.cellIndexOf(p.x(), p.y()))].crossings.empty());
    DetermineSupPnt_determineLowPnts search(&det);
    QCOMPARE(search.isGridLowPoint(p), accepted);
}

// A block 10 x 10 x 1 whose bottom is made of square rings around its lowest
// point (5, 5, 0), each given by its half width and height; the last ring
// is the block's outline.
static TriangleList blockWithRingedBottom(const std::vector<QVector2D>& rings)
{
    const QVector3D apex(5, 5, 0);
    auto corners = [&](const QVector2D& ring) {
        const float h = ring.x(), z = ring.y();
        return std::vector<QVector3D>{{5 - h, 5 - h, z}, {5 + h, 5 - h, z}, {5 + h, 5 + h, z}, {5 - h, 5 + h, z}};
    };
    TriangleList t;
    std::vector<QVector3D> inner = corners(rings.front());
    for (size_t i = 0; i < 4; ++i)
        t.insert(t.end(), {apex, inner[(i + 1) % 4], inner[i]});
    for (size_t r = 1; r < rings.size(); ++r) {
        const std::vector<QVector3D> outer = corners(rings[r]);
        for (size_t i = 0; i < 4; ++i)
            MeshGenerators::addQuad(t, inner[i], inner[(i + 1) % 4], outer[(i + 1) % 4], outer[i]);
        inner = outer;
    }
    const float top = 1.0f;
    for (size_t i = 0; i < 4; ++i) {
        const QVector3D& a = inner[i];
        const QVector3D& b = inner[(i + 1) % 4];
        MeshGenerators::addQuad(t, a, b, QVector3D(b.x(), b.y(), top), QVector3D(a.x(), a.y(), top));
    }
    MeshGenerators::addQuad(t, {0, 0, top}, {10, 0, top}, {10, 10, top}, {0, 10, top});
    orientOutward(t);
    return t;
}

void TestLowPointSearch::gridTestLooksPastALowRidge_data()
{
    QTest::addColumn<float>("beyondRidge");
    QTest::addColumn<bool>("accepted");
    // A ridge 0.1 high 0.15 from the point, then the face sinks back to
    // the given height 0.3 away before it rises to the outline.
    QTest::newRow("sinks back, still above the point") << 0.05f << true;
    QTest::newRow("sinks below the point") << -0.05f << false;
}

// A scanned underside is seldom smooth: a low point's surroundings may rise
// to a small ridge and sink a little behind it. It is still the lowest point
// around; without a point of its own, a support beyond the ridge covers it
// and it starts an island.
void TestLowPointSearch::gridTestLooksPastALowRidge()
{
    QFETCH(float, beyondRidge);
    QFETCH(bool, accepted);
    replaceModel(blockWithRingedBottom({{0.15f, 0.1f}, {0.3f, beyondRidge}, {5.0f, 0.9f}}));
    DetermineSupPnt_determineLowPnts search(&det);
    QCOMPARE(search.isGridLowPoint(QVector3D(5, 5, 0)), accepted);
}

void TestLowPointSearch::meshTestRejectsWideFlatBottoms_data()
{
    QTest::addColumn<bool>("spike");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("corner of a wide flat bottom") << false << false;
    QTest::newRow("tip of a narrow spike") << true << true;
}

void TestLowPointSearch::meshTestRejectsWideFlatBottoms()
{
    QFETCH(bool, spike);
    QFETCH(bool, accepted);
    QVector3D p(0, 0, 0);
    if (spike) {
        const SpikePlate plate = spikePlate({{{6, 6}, 2.0f}});
        replaceModel(plate.triangles);
        p = plate.tips.front();
    }
    DetermineSupPnt_determineLowPnts search(&det);
    QVector<QVector3D> buffer;
    QCOMPARE(search.meshTestAccepts(p, buffer), accepted);
}

void TestLowPointSearch::meshTestKeepsTipsBehindARidge_data()
{
    QTest::addColumn<float>("ridge");
    QTest::addColumn<bool>("accepted");
    // The tip's surroundings rise to the ridge 0.15 from it, then sink
    // 0.05 below it 0.3 away.
    QTest::newRow("ridge 0.12 high") << 0.12f << true;
    QTest::newRow("ridge 0.05 high") << 0.05f << false;
}

// The end of a thin flap beside a crease: from the tip the surface climbs
// over the crease's roof and runs on down the wall beyond. Up to the roof
// the layers hold the tip apart from the wall, so it is a low point of its
// own; behind a ridge lower than two layers it is not.
void TestLowPointSearch::meshTestKeepsTipsBehindARidge()
{
    QFETCH(float, ridge);
    QFETCH(bool, accepted);
    replaceModel(blockWithRingedBottom({{0.15f, ridge}, {0.3f, -0.05f}, {5.0f, 0.9f}}));
    DetermineSupPnt_determineLowPnts search(&det);
    QVector<QVector3D> buffer;
    QCOMPARE(search.meshTestAccepts(QVector3D(5, 5, 0), buffer), accepted);
}

void TestLowPointSearch::cancelledSearchStartsNoTask()
{
    Job job;
    job.cancelRequested = true;
    DetermineSupPnt_determineLowPnts search(&det);
    search.run(&job, 0, 100);
    QVERIFY(det.lowPoints().empty());
    QVERIFY(det.points().empty());
}

QTEST_MAIN(TestLowPointSearch)
#include "tst_LowPointSearch.moc"
