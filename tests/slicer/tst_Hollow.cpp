#include <QTest>
#include <QThreadPool>

#include <cmath>

#include "core/ElementMesh.h"
#include "core/Model.h"
#include "common/PoolThreads.h"
#include "common/ScannedMeshes.h"
#include "common/ShellGeometry.h"
#include "slicer/Hollow.h"
#include "support/MeshChecks.h"
#include "support/MeshGenerators.h"
#include "support/SceneModels.h"

namespace {

using Path = Hollow::Path;

Path square(float x0, float y0, float size)
{
    return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
}

double signedVolume(const std::vector<QVector3D>& triangles)
{
    ElementMesh mesh;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        mesh.addTriangle(triangles[i], triangles[i + 1], triangles[i + 2]);
    return MeshChecks::signedVolume(mesh);
}

MeshChecks::EdgeReport edges(const std::vector<QVector3D>& triangles)
{
    ElementMesh mesh;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        mesh.addTriangle(triangles[i], triangles[i + 1], triangles[i + 2]);
    return MeshChecks::edgeReport(mesh);
}

QString describe(const MeshChecks::EdgeReport& r)
{
    return QStringLiteral("%1 open, %2 non-manifold, %3 misoriented edges, %4 shells")
        .arg(r.border)
        .arg(r.nonManifold)
        .arg(r.misoriented)
        .arg(r.shells);
}

SlicerElement elementOf(Model* model)
{
    SlicerElement e;
    e.mesh = &model->_m_mesh;
    e.modelId = model->_m_id;
    return e;
}

} // namespace

class TestHollow : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { SceneModels::clear(); }
    void wallProfile_data();
    void wallProfile();
    void stitchCap_data();
    void stitchCap();
    void stitchSameSquareGivesWalls();
    void stitchShrunkSquareGivesRing();
    void sphereGetsClosedInnerShell();
    void thinModelStaysSolid();
    void unusableProfileHollowsNothing_data();
    void unusableProfileHollowsNothing();
    void cubeCavityKeepsItsDistance();
    void scannedHollowIsClosedAndRepeatable_data();
    void scannedHollowIsClosedAndRepeatable();
};

void TestHollow::wallProfile_data()
{
    QTest::addColumn<float>("precision");
    QTest::addColumn<int>("levels");
    QTest::newRow("coarse") << 0.0f << 3;
    QTest::newRow("middle") << 0.5f << 8;
    QTest::newRow("fine") << 1.0f << 13;
}

void TestHollow::wallProfile()
{
    QFETCH(float, precision);
    QFETCH(int, levels);
    Hollow hollow;
    hollow.setWallProfile(precision, 2.0f);
    QCOMPARE(hollow.levelsPerWall(), levels);
    QCOMPARE(hollow.levelStep(), 2.0f / float(levels));
    const std::vector<float>& p = hollow.profile();
    QCOMPARE(int(p.size()), 2 * levels + 1);
    QCOMPARE(p[size_t(levels)], 2.0f);
    QCOMPARE(p.front(), 0.0f);
    QCOMPARE(p.back(), 0.0f);
    if (levels == 8) {
        QVERIFY(std::abs(p[4] - 1.7320508f) < 1e-5f);
        QCOMPARE(p[12], p[4]);
    }
}

void TestHollow::stitchCap_data()
{
    QTest::addColumn<int>("sweep");
    QTest::newRow("climbing") << 0;
    QTest::newRow("descending") << 1;
}

void TestHollow::stitchCap()
{
    QFETCH(int, sweep);
    Hollow hollow;
    hollow.triangulateTwoLayerPaths_(SlicerElement(), sweep, {}, 1.0f, {square(0, 0, 4)}, 2.0f);
    QCOMPARE(hollow.result.size(), size_t(6));
    double area = 0;
    for (size_t i = 0; i < hollow.result.size(); i += 3) {
        const QVector3D* t = &hollow.result[i];
        for (int k = 0; k < 3; ++k)
            QCOMPARE(t[k].z(), 2.0f);
        const float nz = QVector3D::crossProduct(t[1] - t[0], t[2] - t[0]).z();
        // The climbing sweep's cap faces up into the cavity above it.
        QVERIFY(sweep == 0 ? nz > 0 : nz < 0);
        area += std::abs(nz) / 2;
    }
    QCOMPARE(area, 16.0);
}

void TestHollow::stitchSameSquareGivesWalls()
{
    Hollow hollow;
    hollow.triangulateTwoLayerPaths_(SlicerElement(), 0, {square(0, 0, 4)}, 1.0f, {square(0, 0, 4)}, 2.0f);
    QCOMPARE(hollow.result.size(), size_t(24));
    for (size_t i = 0; i < hollow.result.size(); i += 3) {
        const QVector3D* t = &hollow.result[i];
        QCOMPARE(QVector3D::crossProduct(t[1] - t[0], t[2] - t[0]).z(), 0.0f);
    }
}

void TestHollow::stitchShrunkSquareGivesRing()
{
    Hollow hollow;
    hollow.triangulateTwoLayerPaths_(SlicerElement(), 0, {square(0, 0, 4)}, 1.0f, {square(1, 1, 2)}, 2.0f);
    QVERIFY(!hollow.result.empty());
    double projected = 0;
    for (size_t i = 0; i < hollow.result.size(); i += 3) {
        const QVector3D* t = &hollow.result[i];
        const QVector3D c = (t[0] + t[1] + t[2]) / 3;
        QVERIFY(!(c.x() > 1.001f && c.x() < 2.999f && c.y() > 1.001f && c.y() < 2.999f));
        projected += QVector3D::crossProduct(t[1] - t[0], t[2] - t[0]).z() / 2;
    }
    // The ring covers the band between the squares once, all facing one way.
    QVERIFY(std::abs(std::abs(projected) - 12.0) < 1e-3);
    // Its open edges are exactly the two squares.
    QCOMPARE(edges(hollow.result).border, 8);
}

void TestHollow::sphereGetsClosedInnerShell()
{
    const float radius = 10, wall = 2;
    Model* model = SceneModels::addModel(MeshGenerators::sphere(radius, 24, 32));
    Hollow hollow;
    hollow.reset();
    hollow.setWallProfile(0.0f, wall);
    hollow.run(elementOf(model), nullptr, false);
    QVERIFY(!hollow.result.empty());
    const MeshChecks::EdgeReport report = edges(hollow.result);
    QCOMPARE(report.border, 0);
    // The shell faces into the cavity and encloses about the eroded sphere.
    const double inner = -signedVolume(hollow.result);
    const double ideal = 4.0 / 3.0 * M_PI * std::pow(radius - wall, 3);
    QVERIFY2(inner > 0.85 * ideal && inner < 1.02 * ideal, qPrintable(QString::number(inner / ideal)));
}

void TestHollow::thinModelStaysSolid()
{
    // Shorter than 2n + 2 levels of the wall.
    Model* model = SceneModels::addModel(MeshGenerators::cube({0, 0, 0}, 3));
    Hollow hollow;
    hollow.setWallProfile(0.0f, 2.0f);
    hollow.run(elementOf(model), nullptr, false);
    QVERIFY(hollow.result.empty());
}

void TestHollow::unusableProfileHollowsNothing_data()
{
    QTest::addColumn<float>("precision");
    QTest::addColumn<float>("thickness");
    QTest::newRow("zero thickness") << 0.5f << 0.0f;
    QTest::newRow("negative thickness") << 0.5f << -2.0f;
    QTest::newRow("thickness not a number") << 0.5f << std::nanf("");
    QTest::newRow("precision not a number") << std::nanf("") << 0.0f;
}

void TestHollow::unusableProfileHollowsNothing()
{
    QFETCH(float, precision);
    QFETCH(float, thickness);
    Model* model = SceneModels::addModel(MeshGenerators::cube({0, 0, 0}, 20));
    Hollow hollow;
    hollow.setWallProfile(precision, thickness);
    QVERIFY(hollow.levelsPerWall() >= 3 && hollow.levelsPerWall() <= 13);
    hollow.run(elementOf(model), nullptr, false);
    QVERIFY(hollow.result.empty());
    QVERIFY(hollow.levels().empty());
}

void TestHollow::cubeCavityKeepsItsDistance()
{
    Model* model = SceneModels::addModel(MeshGenerators::cube({0, 0, 0}, 20));
    Hollow hollow;
    hollow.setWallProfile(0.0f, 2.0f);
    hollow.run(elementOf(model), nullptr, false);
    QVERIFY(!hollow.result.empty());
    QCOMPARE(edges(hollow.result).border, 0);
    QVector3D lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
    for (const QVector3D& p : hollow.result)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    // The model is centred on the origin: every face of the cavity lies at
    // least one wall inside.
    for (int k = 0; k < 3; ++k) {
        QVERIFY(lo[k] >= model->_m_boxMin[k] + 2.0f - 1e-3f);
        QVERIFY(hi[k] <= model->_m_boxMax[k] - 2.0f + 1e-3f);
    }
}

void TestHollow::scannedHollowIsClosedAndRepeatable_data()
{
    using ScannedMeshes::Turn;
    QTest::addColumn<int>("scan");
    QTest::addColumn<int>("turn");
    QTest::addColumn<float>("precision");
    QTest::addColumn<float>("thickness");
    QTest::addColumn<int>("cavities");
    const int asStored = int(Turn::none), overX = int(Turn::quarterAboutX), overY = int(Turn::quarterAboutY);
    const std::vector<ScannedMeshes::Scan> scans = ScannedMeshes::scans();
    // How many separate cavities a 2 mm wall leaves in each at 50 mm.
    const int cavities[] = {1, 1, 3, 1, 1, 1, 1};
    for (size_t i = 0; i < scans.size(); ++i)
        QTest::newRow(scans[i].name) << int(i) << asStored << 0.0f << 2.0f << cavities[i];
    // Finer levels cross more contours, where the stitches overlap most.
    QTest::newRow("wuson, finer levels") << 0 << asStored << 0.5f << 2.0f << 1;
    QTest::newRow("3ds max export, finer levels") << 3 << asStored << 0.5f << 2.0f << 1;
    // Other walls: a thinner one leaves room through the spider's narrow
    // waist, which joins its cavities into one, and in two thin parts of the
    // 3ds Max export that a 2 mm wall fills; a thicker one leaves the spider
    // two.
    QTest::newRow("wuson, 1.5 mm wall, finest levels") << 0 << asStored << 1.0f << 1.5f << 1;
    QTest::newRow("spider, 1.5 mm wall") << 2 << asStored << 0.0f << 1.5f << 1;
    QTest::newRow("3ds max export, 1.5 mm wall") << 3 << asStored << 0.0f << 1.5f << 3;
    QTest::newRow("3ds max export, 1 mm wall") << 3 << asStored << 0.0f << 1.0f << 5;
    QTest::newRow("spider, 3 mm wall, finest levels") << 2 << asStored << 1.0f << 3.0f << 2;
    QTest::newRow("pebble, 3 mm wall, finest levels") << 6 << asStored << 1.0f << 3.0f << 1;
    // Laid over, the layers cut other contours from the same surface.
    QTest::newRow("spider laid over about x") << 2 << overX << 0.0f << 2.0f << 3;
    QTest::newRow("spider laid over about x, 1 mm wall") << 2 << overX << 0.0f << 1.0f << 1;
    QTest::newRow("wuson laid over about y, 3 mm wall") << 0 << overY << 0.0f << 3.0f << 1;
    QTest::newRow("pebble laid over about x, 1 mm wall") << 6 << overX << 0.0f << 1.0f << 1;
    // Meshes the program does not read itself: two closed ones, whose
    // hollowed model is closed as a whole, and a human figure.
    const std::vector<ScannedMeshes::Scan> all = ScannedMeshes::allScans();
    for (size_t i = scans.size(); i < all.size(); ++i)
        QTest::newRow(all[i].name) << int(i) << asStored << 0.0f << 2.0f << 1;
    QTest::newRow("duck refined laid over about y") << 7 << overY << 0.0f << 2.0f << 1;
    // Thin walls at fine levels: many overlaps, and holes over several
    // levels to fill.
    QTest::newRow("wuson, 1 mm wall, finer levels") << 0 << asStored << 0.5f << 1.0f << 1;
    QTest::newRow("duck refined laid over about x, 1 mm wall") << 7 << overX << 0.0f << 1.0f << 1;
    // Laid over, the figure's layers part its cavity in three.
    QTest::newRow("human laid over about y") << 9 << overY << 0.0f << 2.0f << 3;
}

// Scans at 50 mm with a 2 mm wall, and thinner and thicker ones, as stored
// and laid over: the inner surface alone is closed and faces one way, the
// model with it keeps only the defects its own surface had, and neither the
// run nor the number of threads changes a triangle.
void TestHollow::scannedHollowIsClosedAndRepeatable()
{
    QFETCH(int, scan);
    QFETCH(int, turn);
    QFETCH(float, precision);
    QFETCH(float, thickness);
    QFETCH(int, cavities);
    const ScannedMeshes::Scan source = ScannedMeshes::allScans()[size_t(scan)];
    const MeshGenerators::TriangleList triangles = ScannedMeshes::load(source, 50.0f, ScannedMeshes::Turn(turn));
    if (triangles.empty())
        QSKIP("the assimp test models or assimp's command-line tool are not installed");
    Model* model = SceneModels::addModel(triangles);
    const MeshChecks::EdgeReport own = edges(triangles);
    QCOMPARE(own.closedAndOriented(), source.closed);

    std::vector<QVector3D> first;
    for (int threads : {8, 1, 4, 8, 8}) {
        PoolThreads pool(threads);
        Hollow hollow;
        hollow.reset();
        hollow.setWallProfile(precision, thickness);
        hollow.run(elementOf(model), nullptr, false);
        if (first.empty()) {
            first = hollow.result;
            continue;
        }
        QVERIFY2(hollow.result == first, qPrintable(QStringLiteral("%1 threads: %2 triangles, first run %3")
                                                        .arg(threads)
                                                        .arg(hollow.result.size() / 3)
                                                        .arg(first.size() / 3)));
    }
    QVERIFY(!first.empty());
    const MeshChecks::EdgeReport inner = edges(first);
    QVERIFY2(inner.closedAndOriented(), qPrintable(describe(inner)));
    QCOMPARE(inner.shells, cavities);
    // Where stitches overlapped, their holes are filled without folding
    // through the walls beside them.
    QCOMPARE(ShellGeometry::selfCrossings(first), 0);
    // Into the cavity: the enclosed volume counts negative.
    QVERIFY(signedVolume(first) < 0);

    // The model as the hollow operation leaves it: its own surface and the
    // engine's triangles in their order.
    MeshGenerators::TriangleList whole = triangles;
    whole.insert(whole.end(), first.begin(), first.end());
    const MeshChecks::EdgeReport hollowed = edges(whole);
    QVERIFY2(hollowed.border == own.border && hollowed.nonManifold == own.nonManifold &&
                 hollowed.misoriented == own.misoriented && hollowed.shells == own.shells + cavities,
             qPrintable(describe(hollowed) + QStringLiteral(" after, before ") + describe(own)));
    QCOMPARE(hollowed.closedAndOriented(), source.closed);
}

QTEST_MAIN(TestHollow)
#include "tst_Hollow.moc"
