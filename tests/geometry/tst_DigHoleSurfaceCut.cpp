#include <QtTest>

#include <cmath>
#include <memory>

#include "core/ElementMesh.h"
#include "core/MeshTopology.h"
#include "geometry/DigHoleCutter.h"
#include "geometry/DigHoleSurfaceCut.h"
#include "support/MeshChecks.h"

// Cutting a drain hole through a wall of two planes: the outer floor at
// z = 0 facing down and the cavity's floor at z = 2 facing up, each of two
// large triangles meeting on the diagonal x = y.
class TestDigHoleSurfaceCut : public QObject
{
    Q_OBJECT
private slots:
    void cutThroughAFlatWall_data();
    void cutThroughAFlatWall();
    void structureWithinTheHoleGoesToThePlug();
};

namespace {

constexpr float wall = 2.0f;
constexpr float half = 20.0f;

void addSquare(ElementMesh& mesh, float z, bool facingDown)
{
    const QVector3D a(-half, -half, z), b(half, -half, z), c(half, half, z), d(-half, half, z);
    if (facingDown) {
        mesh.addTriangle(a, c, b);
        mesh.addTriangle(a, d, c);
    } else {
        mesh.addTriangle(a, b, c);
        mesh.addTriangle(a, c, d);
    }
}

double areaAt(const QVector3D* c, float z)
{
    for (int k = 0; k < 3; ++k)
        if (std::fabs(c[k].z() - z) > 1e-4f)
            return 0;
    return 0.5 * double(QVector3D::crossProduct(c[1] - c[0], c[2] - c[0]).length());
}

double areaAt(const std::vector<DigHoleTriangle>& triangles, float z)
{
    double sum = 0;
    for (const DigHoleTriangle& t : triangles)
        sum += areaAt(t.corners, z);
    return sum;
}

// A size 3, depth 5 hole up into the floor at the point, with its cut.
struct Drilling
{
    ElementMesh mesh;
    DigHoleCutter cutter;
    MeshTopology topology;
    std::vector<std::unique_ptr<DigHoleTriTreeData>> records;
    std::vector<DigHoleTriTreeData*> nearby;

    bool run(const QVector3D& point, int type, std::unique_ptr<DigHoleSurfaceCut>& cut)
    {
        mesh.finalizeVertices();
        DigHoleCutter::Params params;
        params.holePoint = point;
        params.holeDir = QVector3D(0, 0, -1);
        params.size = 3;
        params.maxDepth = 5;
        params.type = type;
        cutter.build(params);
        cutter.collectNearby(&mesh, topology, records);
        for (const auto& r : records)
            nearby.push_back(r.get());
        if (!cutter.findEntryAndExit(nearby))
            return false;
        cut = std::make_unique<DigHoleSurfaceCut>(cutter, topology, nearby);
        return cut->run([](float) { return true; }) == DigHoleSurfaceCut::Done;
    }
};

} // namespace

void TestDigHoleSurfaceCut::cutThroughAFlatWall_data()
{
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<int>("type");
    QTest::newRow("circle inside one triangle") << QVector3D(8, -6, 0) << 0;
    // The far triangle is nicked: the outline enters and leaves through the diagonal.
    QTest::newRow("circle across the diagonal") << QVector3D(3.3f, 2.1f, 0) << 0;
    QTest::newRow("square across the diagonal") << QVector3D(-1.2f, -0.4f, 0) << 2;
}

void TestDigHoleSurfaceCut::cutThroughAFlatWall()
{
    QFETCH(QVector3D, point);
    QFETCH(int, type);
    Drilling drilling;
    addSquare(drilling.mesh, 0, true);
    addSquare(drilling.mesh, wall, false);
    std::unique_ptr<DigHoleSurfaceCut> made;
    QVERIFY(drilling.run(point, type, made));
    const DigHoleSurfaceCut& cut = *made;
    const DigHoleCutter& cutter = drilling.cutter;

    // Each long edge meets the floor first and the cavity last.
    for (int j = 0; j < cutter.segmentCount; ++j) {
        QCOMPARE(cutter.firstHits[size_t(j)].z(), 0.0f);
        QCOMPARE(cutter.lastHits[size_t(j)].z(), wall);
    }
    // On each plane the model keeps what the plug does not take, and the
    // plug takes the section there.
    const int n = cutter.segmentCount;
    const double section = 0.5 * n * 1.5 * 1.5 * std::sin(2 * M_PI / n);
    const double square = 4.0 * half * half;
    for (float z : {0.0f, wall}) {
        const double plug = areaAt(cut.plugTriangles, z);
        QVERIFY2(std::fabs(plug - section) < 1e-3, qPrintable(QString::number(plug)));
        double kept = areaAt(cut.newTriangles, z);
        for (const DigHoleTriTreeData* t : drilling.nearby)
            if (t->state == DigHoleTriTreeData::Untouched || t->state == DigHoleTriTreeData::InPatch)
                kept += areaAt(t->corners, z);
        QVERIFY2(std::fabs(kept + plug - square) < 1e-2, qPrintable(QString::number(kept)));
    }
    // The plug is a closed solid within the cutter.
    ElementMesh plug;
    for (const DigHoleTriangle& t : cut.plugTriangles) {
        plug.addTriangle(t.corners[0], t.corners[1], t.corners[2]);
        for (const QVector3D& c : t.corners)
            QVERIFY(!cutter.isOutsideCutter(c, -0.005));
    }
    plug.finalizeVertices();
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(plug);
    QCOMPARE(edges.border, 0);
    QCOMPARE(edges.misoriented, 0);
    QVERIFY(std::fabs(MeshChecks::signedVolume(plug) - section * wall) < 1e-2);
}

// A small closed box inside the wall within the hole's section (off the
// axis, as a bar of an inner lattice): the model loses it, the plug takes it.
void TestDigHoleSurfaceCut::structureWithinTheHoleGoesToThePlug()
{
    Drilling drilling;
    addSquare(drilling.mesh, 0, true);
    addSquare(drilling.mesh, wall, false);
    const QVector3D low(0.5f, -0.2f, 0.8f), high(0.9f, 0.2f, 1.2f);
    const int boxFirst = int(drilling.mesh.triangleCount());
    const QVector3D c[8] = {{low.x(), low.y(), low.z()},   {high.x(), low.y(), low.z()},
                            {high.x(), high.y(), low.z()}, {low.x(), high.y(), low.z()},
                            {low.x(), low.y(), high.z()},  {high.x(), low.y(), high.z()},
                            {high.x(), high.y(), high.z()}, {low.x(), high.y(), high.z()}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& f : faces)
        drilling.mesh.addTriangle(c[f[0]], c[f[1]], c[f[2]]);
    std::unique_ptr<DigHoleSurfaceCut> cut;
    QVERIFY(drilling.run(QVector3D(0, 0, 0), 0, cut));
    int taken = 0;
    for (const DigHoleTriTreeData* t : drilling.nearby) {
        if (t->corners[0].z() < low.z() - 1e-4f || t->corners[0].z() > high.z() + 1e-4f)
            continue;
        QCOMPARE(t->state, int(DigHoleTriTreeData::RemoveWhole));
        bool inPlug = false;
        for (const DigHoleTriangle& p : cut->plugTriangles)
            inPlug = inPlug || (p.corners[0] == t->corners[0] && p.corners[1] == t->corners[1] && p.corners[2] == t->corners[2]);
        QVERIFY(inPlug);
        ++taken;
    }
    QCOMPARE(taken, int(drilling.mesh.triangleCount()) - boxFirst);
}

QTEST_GUILESS_MAIN(TestDigHoleSurfaceCut)
#include "tst_DigHoleSurfaceCut.moc"
