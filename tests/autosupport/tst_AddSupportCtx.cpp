/*
 * Checks the collision tests and geometry helpers of AddSupportCtx against meshes simple enough to
 * work the answers out by hand. Before each test function or data row, init() sets the shared
 * SupportPara values and builds a cube spanning 0 to 10 on each axis; a test that needs another
 * shape swaps it through use(). The context and the parameter object outlive a single row, so
 * whatever a test alters there must be set again, by init() or by the next test, before it is
 * read.
 */
#include <QtTest>

#include "autosupport/AddSupportCtx.h"
#include "core/Model.h"
#include "support/OverhangModels.h"
#include "support/SupportPara.h"

using namespace OverhangModels;


namespace {

// A box from min to max as a prism of its XZ rectangle.
TriangleList xzPrismBox(const QVector3D& min, const QVector3D& max)
{
    // The profile's two coordinates are x and z, followed by the rectangle's centre; y is the
    // direction of extrusion.
    return extrudeProfile({{min.x(), min.z()}, {max.x(), min.z()}, {max.x(), max.z()}, {min.x(), max.z()}},
                          {(min.x() + max.x()) / 2, (min.z() + max.z()) / 2}, min.y(), max.y());
}

} // namespace

class TestAddSupportCtx : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void segmentTests_data();
    void segmentTests();
    void crossSegmentReachesASideFace();
    void tipTestSkippedWhenTheTipIsShort();
    void pillarStopsAboveAFace_data();
    void pillarStopsAboveAFace();
    void rayHitDistanceIsHalfAThinWall_data();
    void rayHitDistanceIsHalfAThinWall();
    void dropAndNearestTriangle();
    void mirrorPointReflectsAcrossTheLine();
    void legRayChoice_data();
    void legRayChoice();

private:
    void use(const TriangleList& triangles);
    // Owned by the fixture: use() replaces it and cleanup() deletes it, while ctx.model merely
    // points at the same object.
    Model* model = nullptr;
    AddSupportCtx ctx;
};

void TestAddSupportCtx::init()
{
    SupportPara* para = SupportPara::getInstance();
    para->supportMiddleDiameter = 1.0;
    para->supportTipLength = 2.0;
    para->supportTipTouchDepth = 0.3;
    para->supportTouchTipShape = "Sphere";
    use(MeshGenerators::cube(QVector3D(0, 0, 0), 10));
}

void TestAddSupportCtx::cleanup()
{
    // Cleared before the delete so that ctx does not keep a pointer to a freed model. The null in
    // model then makes the delete in the next use() do nothing.
    ctx.model = nullptr;
    delete model;
    model = nullptr;
}

// Replaces the current model, including the cube from init(). Test shapes should go through here,
// so that the mesh gets its slice preprocessing and ctx.model is moved off the model just deleted.
void TestAddSupportCtx::use(const TriangleList& triangles)
{
    delete model;
    model = makeModel(triangles);
    model->_m_mesh.preProcessSliceXY(1.0, nullptr, 0, 100);
    ctx.model = model;
}

void TestAddSupportCtx::segmentTests_data()
{
    QTest::addColumn<bool>("smallPlate");
    QTest::addColumn<QVector3D>("a");
    QTest::addColumn<QVector3D>("b");
    QTest::addColumn<float>("radius");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("blocked");
    QTest::newRow("beside the block") << false << QVector3D(-2, 5, 0) << QVector3D(-2, 5, 10) << 0.5f << 1 << false;
    QTest::newRow("through the block") << false << QVector3D(5, 5, -5) << QVector3D(5, 5, 5) << 0.5f << 1 << true;
    // The axis reaches x = y = 0 after 0.6 of its length, at z = 12 - 0.6 * 4 = 9.6, just under
    // the top face, so it enters the block at its upright edge.
    QTest::newRow("slanted into the block") << false << QVector3D(-3, -3, 12) << QVector3D(2, 2, 8) << 0.5f << 1
                                            << true;
    // The axis runs 1 away from the face x = 0: a radius of 0.9 stays short of it, while 1.1 in
    // the next row reaches through.
    QTest::newRow("grazing beside the block") << false << QVector3D(-1, 5, -5) << QVector3D(-1, 5, 15) << 0.9f << 1
                                              << false;
    QTest::newRow("near enough to touch") << false << QVector3D(-1, 5, -5) << QVector3D(-1, 5, 15) << 1.1f << 1
                                          << true;
    // Along x the bundle has only the axis and the two offsets along y: all
    // lie in the plane of the top face, which they do not cross.
    QTest::newRow("in the plane of the top face") << false << QVector3D(1, 5, 10) << QVector3D(9, 5, 10) << 0.5f
                                                  << 1 << false;
    // A plate small enough to pass between the rays: only the diameters
    // of mode 0 find it.
    QTest::newRow("plate between the rays, mode 1") << true << QVector3D(0, 0, 0) << QVector3D(0, 0, 10) << 1.0f << 1
                                                    << false;
    QTest::newRow("plate between the rays, mode 0") << true << QVector3D(0, 0, 0) << QVector3D(0, 0, 10) << 1.0f << 0
                                                    << true;
}

void TestAddSupportCtx::segmentTests()
{
    QFETCH(bool, smallPlate);
    QFETCH(QVector3D, a);
    QFETCH(QVector3D, b);
    QFETCH(float, radius);
    QFETCH(int, mode);
    QFETCH(bool, blocked);
    if (smallPlate)
        use(xzPrismBox(QVector3D(-0.3f, -0.3f, 4.9f), QVector3D(0.3f, 0.3f, 5.1f)));
    QCOMPARE(ctx.segmentCollides(a, b, radius, mode), blocked);
}

void TestAddSupportCtx::crossSegmentReachesASideFace()
{
    // Along the y = 10 face, 0.3 away: diameters of 0.5 reach across it.
    const QVector3D a(-5, 10.3f, 5), b(15, 10.3f, 5);
    QVERIFY(ctx.crossSegmentCollides(a, b, 0.5f));
    // 10.3 - 0.2 = 10.1, still outside the face at y = 10.
    QVERIFY(!ctx.crossSegmentCollides(a, b, 0.2f));
}

void TestAddSupportCtx::tipTestSkippedWhenTheTipIsShort()
{
    const QVector3D a(5, 5, 5), b(5, 5, -5);
    // With the values from init(), 2.0 - 0.3 = 1.7 exceeds half the middle diameter, 0.5, so the
    // segment is tested; it leaves the block through the bottom face at z = 0.
    QVERIFY(ctx.tipCollides(a, b, 0.3f, 1.0f, true, true));
    SupportPara* para = SupportPara::getInstance();
    para->supportTouchTipShape = "None";
    para->supportTipLength = 0.7;
    // 0.7 - 0.3 is below half the middle diameter: nothing is tested.
    QVERIFY(!ctx.tipCollides(a, b, 0.3f, 1.0f, true, false));
}

void TestAddSupportCtx::pillarStopsAboveAFace_data()
{
    QTest::addColumn<float>("bottomZ");
    QTest::addColumn<bool>("blocked");
    // Half the radius of 0.5 is 0.25. The top face at z = 10 lies 0.2 below this foot but 0.3
    // below the next one.
    QTest::newRow("face within half the radius below the foot") << 10.2f << true;
    QTest::newRow("face farther below") << 10.3f << false;
    QTest::newRow("foot inside the block") << 5.0f << true;
}

void TestAddSupportCtx::pillarStopsAboveAFace()
{
    QFETCH(float, bottomZ);
    QFETCH(bool, blocked);
    // ctx is shared by the rows, so a true left by an earlier row would satisfy the check below.
    ctx.lastHitWasColumn = false;
    QCOMPARE(ctx.pillarCollides(QVector3D(5, 5, 20), 0.5f, bottomZ, true, true, false), blocked);
    if (blocked) {
        QVERIFY(ctx.lastHitWasColumn);
        // The hit is reported on the top face, even for the foot at z = 5 inside the block.
        QCOMPARE(ctx.lastHitPoint.z(), 10.0f);
    }
}

void TestAddSupportCtx::rayHitDistanceIsHalfAThinWall_data()
{
    QTest::addColumn<float>("length");
    QTest::addColumn<float>("expected");
    QTest::newRow("long reach is not measured") << 2.5f << 2.5f;
    // The ray starts on the face x = 0 and comes out at x = 0.6; half of that is 0.3. In the next
    // row it ends at 0.5, before the far side, and the length comes back unchanged.
    QTest::newRow("through a wall 0.6 thick") << 1.0f << 0.3f;
    QTest::newRow("short of the far side") << 0.5f << 0.5f;
}

void TestAddSupportCtx::rayHitDistanceIsHalfAThinWall()
{
    QFETCH(float, length);
    QFETCH(float, expected);
    use(xzPrismBox(QVector3D(0, 0, 0), QVector3D(0.6f, 10, 10)));
    QCOMPARE(ctx.rayHitDistance(length, QVector3D(0, 5, 5), QVector3D(1, 0, 0)), expected);
}

void TestAddSupportCtx::dropAndNearestTriangle()
{
    // The second argument is the height where the drop ends, not its length: down to 5 it passes
    // the top face at 10, down to 12 it does not. At x = -1 it falls beside the block.
    QVERIFY(ctx.dropHitsModel(QVector3D(5, 5, 20), 5));
    QVERIFY(!ctx.dropHitsModel(QVector3D(5, 5, 20), 12));
    QVERIFY(!ctx.dropHitsModel(QVector3D(-1, 5, 20), -5));

    // Goes in as the search limit and comes back as the distance found, here 11 - 10 = 1. It must
    // therefore be set again before the next call, where a limit of 0.5 finds nothing.
    float dist = 2.0f;
    bool outside = false;
    QVERIFY(ctx.collectTrianglesNear(QVector3D(5, 5, 11), dist, outside));
    QCOMPARE(dist, 1.0f);
    QVERIFY(outside);
    dist = 0.5f;
    QVERIFY(!ctx.collectTrianglesNear(QVector3D(5, 5, 11), dist, outside));
}

void TestAddSupportCtx::mirrorPointReflectsAcrossTheLine()
{
    // The line passes through (1, 0) along y, so x = 3 maps to 2 * 1 - 3 = -1, while y and z stay.
    ctx.symmetryPoint[0] = 1;
    ctx.symmetryPoint[1] = 0;
    ctx.symmetryUnitDir = QVector2D(0, 1);
    QCOMPARE(ctx.mirrorPoint(QVector3D(3, 7, 2)), QVector3D(-1, 7, 2));
}

void TestAddSupportCtx::legRayChoice_data()
{
    QTest::addColumn<std::vector<int>>("free");
    QTest::addColumn<int>("count");
    QTest::addColumn<std::vector<int>>("chosen");
    QTest::newRow("two opposite legs") << std::vector<int>{0, 2, 4} << 2 << std::vector<int>{0, 4};
    QTest::newRow("two legs, none far apart") << std::vector<int>{0, 1, 2} << 2 << std::vector<int>{0};
    // Ray 5, opposite ray 1, is not free, so the pair falls back to a gap of three.
    QTest::newRow("two legs three apart") << std::vector<int>{1, 2, 4} << 2 << std::vector<int>{1, 4};
    // The gaps count round a circle of eight: ray 5 is three from ray 0 going backwards, as ray 3
    // is going forwards.
    QTest::newRow("three legs three apart") << std::vector<int>{0, 3, 5} << 3 << std::vector<int>{0, 5, 3};
    QTest::newRow("three legs two apart") << std::vector<int>{0, 2, 6} << 3 << std::vector<int>{0, 6, 2};
    QTest::newRow("fewer free rays than legs") << std::vector<int>{3, 7} << 3 << std::vector<int>{3, 7};
    QTest::newRow("one leg") << std::vector<int>{5, 6} << 1 << std::vector<int>{5};
}

void TestAddSupportCtx::legRayChoice()
{
    QFETCH(std::vector<int>, free);
    QFETCH(int, count);
    QFETCH(std::vector<int>, chosen);
    // Vectors compare element by element, so the order of the rays counts too: 0, 5, 3 is not
    // equal to 0, 3, 5.
    QCOMPARE(AddSupportCtx::chooseLegRays(free, count), chosen);
}

QTEST_MAIN(TestAddSupportCtx)
#include "tst_AddSupportCtx.moc"
