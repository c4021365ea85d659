#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>

#include "core/MeshIterator.h"
#include "core/MeshTopology.h"
#include "core/Model.h"
#include "geometry/TrisBoolOp.h"
#include "geometry/TrisBoolOpEdge.h"
#include "geometry/TrisBoolOpShells.h"
#include "geometry/TrisBoolOpTri.h"
#include "common/ScannedMeshes.h"
#include "geometry/support/InsideOutShells.h"
#include "support/MeshChecks.h"
#include "support/MeshGenerators.h"

using MeshGenerators::TriangleList;

Q_DECLARE_METATYPE(TriangleList)

namespace {

// Runs the analysis steps of a boolean one at a time.
class BoolOpProbe : public TrisBoolOp
{
public:
    void analyse(Model* a, Model* b, uint8_t kind, bool classify = true)
    {
        clear();
        setInputs_(a, b, kind);
        prepareInput_();
        if (!overlaps())
            return;
        findIntersections_();
        splitEdges_();
        if (classify)
            seeded = buildCutSegments_();
    }
    // Only the load of both meshes into the work data, and the cutting of
    // their faces that share a plane.
    void load(Model* a, Model* b)
    {
        clear();
        setInputs_(a, b, Union);
        prepareInput_();
    }
    bool seeded = false;
};

// A model whose mesh sits in plate coordinates as given.
std::unique_ptr<Model> makeModel(const TriangleList& triangles)
{
    auto model = std::make_unique<Model>(QStringLiteral("part.stl"));
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        model->_m_mesh.addTriangle(triangles[i], triangles[i + 1], triangles[i + 2]);
    QVector3D lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
    for (const QVector3D& p : triangles) {
        lo = QVector3D(std::min(lo.x(), p.x()), std::min(lo.y(), p.y()), std::min(lo.z(), p.z()));
        hi = QVector3D(std::max(hi.x(), p.x()), std::max(hi.y(), p.y()), std::max(hi.z(), p.z()));
    }
    model->_m_boxMin = lo;
    model->_m_boxMax = hi;
    model->_m_boxSize = hi - lo;
    model->_m_position = QVector3D();
    model->_m_lift = 0;
    return model;
}

// Octahedron with its corners `r` away from the centre along the axes.
TriangleList octahedron(const QVector3D& c, float r)
{
    const QVector3D px = c + QVector3D(r, 0, 0), nx = c - QVector3D(r, 0, 0);
    const QVector3D py = c + QVector3D(0, r, 0), ny = c - QVector3D(0, r, 0);
    const QVector3D pz = c + QVector3D(0, 0, r), nz = c - QVector3D(0, 0, r);
    return {px, py, pz, py, nx, pz, nx, ny, pz, ny, px, pz,
            py, px, nz, nx, py, nz, ny, nx, nz, px, ny, nz};
}

QVector3D toMillimetres(const Vec3i& p)
{
    return QVector3D(float(p.x), float(p.y), float(p.z)) / float(TrisBoolOp::scale);
}

using Inside = std::function<double(const QVector3D&)>; // signed distance, negative inside

Inside insideBox(const QVector3D& lo, const QVector3D& hi)
{
    return [lo, hi](const QVector3D& p) {
        double d = -1e9;
        for (int k = 0; k < 3; ++k)
            d = std::max({d, double(lo[k] - p[k]), double(p[k] - hi[k])});
        return d;
    };
}

Inside insideSphere(const QVector3D& c, float r)
{
    return [c, r](const QVector3D& p) { return double((p - c).length() - r); };
}

// Every classified edge of `mesh` agrees with where its midpoint lies against
// the other solid; edges within `margin` of its surface are not judged.
int checkEdgeClasses(const TrisBoolOp& op, uint8_t mesh, const Inside& other, double margin)
{
    int judged = 0;
    for (const auto& edge : op.edges()) {
        if (edge->mask != mesh || (edge->classBits & 3) == 0 || (edge->classBits & 3) == 3)
            continue;
        const QVector3D mid = (toMillimetres(op.intVertices()[size_t(edge->v0)]) +
                               toMillimetres(op.intVertices()[size_t(edge->v1)])) / 2;
        const double d = other(mid);
        if (std::abs(d) < margin)
            continue;
        const uint8_t expected = d < 0 ? TrisBoolOp::Inside : TrisBoolOp::Outside;
        if ((edge->classBits & 3) != expected)
            return -1;
        ++judged;
    }
    return judged;
}

// Triangles whose reversed copy (the same corners, rotated or not, wound the
// other way) is also in the mesh: such a pair encloses nothing, yet every
// side of it is used twice, once each way, so the welded check calls it
// closed.
int backToBackTriangles(ElementMesh& mesh)
{
    std::map<std::array<MeshChecks::Point, 3>, int> wound;
    auto rotatedToLowest = [](std::array<MeshChecks::Point, 3> c) {
        std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
        return c;
    };
    MeshChecks::forEachTriangle(mesh, [&](const QVector3D* c) {
        ++wound[rotatedToLowest({MeshChecks::pointOf(c[0]), MeshChecks::pointOf(c[1]), MeshChecks::pointOf(c[2])})];
    });
    int paired = 0;
    for (const auto& entry : wound) {
        const auto& c = entry.first;
        const auto back = wound.find(rotatedToLowest({c[0], c[2], c[1]}));
        if (back != wound.end())
            paired += entry.second;
    }
    return paired;
}

// What a closed surface sweeps when moved by a shift much smaller than its
// features: its shadow along the shift times the shift's length. Each
// triangle's area seen along the shift counts once in front and once behind.
double sweptVolume(const TriangleList& surface, const QVector3D& shift)
{
    double shadow = 0;
    const QVector3D along = shift.normalized();
    for (size_t i = 0; i + 2 < surface.size(); i += 3) {
        const QVector3D n = QVector3D::crossProduct(surface[i + 1] - surface[i], surface[i + 2] - surface[i]);
        shadow += 0.25 * std::abs(double(QVector3D::dotProduct(n, along)));
    }
    return shadow * double(shift.length());
}

double meshVolume(Model& model)
{
    double volume = 0;
    MeshIterator it(&model._m_mesh);
    QVector3D v[3];
    int flags = 0;
    while (it.nextTriangle(v, nullptr, &flags))
        if (flags != 1)
            volume += double(QVector3D::dotProduct(v[0], QVector3D::crossProduct(v[1], v[2]))) / 6.0;
    return volume;
}

// Volume of the part of a closed triangle list below the plane z = h: the
// clipped triangles taken about a point on the plane, so the cap adds nothing.
double volumeBelow(const TriangleList& triangles, float h)
{
    const QVector3D o(0, 0, h);
    double volume = 0;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        std::vector<QVector3D> kept;
        for (int k = 0; k < 3; ++k) {
            const QVector3D& a = triangles[i + size_t(k)];
            const QVector3D& b = triangles[i + size_t((k + 1) % 3)];
            if (a.z() <= h)
                kept.push_back(a);
            if ((a.z() < h) != (b.z() < h) && a.z() != h && b.z() != h)
                kept.push_back(a + (b - a) * ((h - a.z()) / (b.z() - a.z())));
        }
        for (size_t k = 1; k + 1 < kept.size(); ++k)
            volume += double(QVector3D::dotProduct(kept[0] - o, QVector3D::crossProduct(kept[k] - o, kept[k + 1] - o))) / 6.0;
    }
    return volume;
}

// Edges used by one triangle only, vertices matched on a 1e-4 mm grid.
int borderEdges(Model& model)
{
    auto key = [](const QVector3D& p) {
        return std::make_tuple(std::lround(p.x() * 1e4), std::lround(p.y() * 1e4), std::lround(p.z() * 1e4));
    };
    std::map<std::pair<decltype(key(QVector3D())), decltype(key(QVector3D()))>, int> counts;
    MeshIterator it(&model._m_mesh);
    QVector3D v[3];
    int flags = 0;
    while (it.nextTriangle(v, nullptr, &flags))
        for (int k = 0; k < 3 && flags != 1; ++k) {
            auto a = key(v[k]), b = key(v[(k + 1) % 3]);
            ++counts[a < b ? std::pair{a, b} : std::pair{b, a}];
        }
    int border = 0;
    for (const auto& entry : counts)
        border += entry.second == 1;
    return border;
}

// Edges of the result that the kernel's own topology finds used by other
// than two triangles, or by two that run them the same way.
int badEdges(Model& model)
{
    MeshTopology topology;
    MeshIterator it(&model._m_mesh);
    QVector3D c[3];
    int flags = 0;
    while (it.nextTriangle(c, nullptr, &flags)) {
        if (flags == 1)
            continue;
        int v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = topology.addVertex(c[k]);
        topology.addTriangle(v, true);
    }
    int bad = 0;
    for (const auto& entry : topology.edges) {
        const EdgeRecord& edge = *entry.second;
        if (edge.triangles.size() != 2) {
            ++bad;
            continue;
        }
        // Each triangle runs the edge from the corner after its opposite one.
        auto from = [&](size_t k) {
            const int* v = topology.triangles[size_t(edge.triangles[k])].v;
            for (int i = 0; i < 3; ++i)
                if (v[i] == edge.opposite[k])
                    return v[(i + 1) % 3];
            return -1;
        };
        bad += from(0) == from(1);
    }
    return bad;
}

double boxOverlap(const QVector3D& minA, float sizeA, const QVector3D& minB, float sizeB)
{
    double volume = 1;
    for (int k = 0; k < 3; ++k)
        volume *= std::max(0.0, double(std::min(minA[k] + sizeA, minB[k] + sizeB)) - std::max(minA[k], minB[k]));
    return volume;
}

// A column "kind" with a row for each operation.
void addKindRows()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("union") << int(TrisBoolOp::Union);
    QTest::newRow("difference") << int(TrisBoolOp::Difference);
    QTest::newRow("intersection") << int(TrisBoolOp::Intersection);
}

// Regular prism about a vertical axis through `centre`, from z0 to z1.
TriangleList prism(const QVector3D& centre, float radius, int sides, float z0, float z1)
{
    TriangleList out;
    auto corner = [&](int i, float z) {
        const double a = 2.0 * M_PI * (i % sides) / sides;
        return QVector3D(centre.x() + float(radius * std::cos(a)), centre.y() + float(radius * std::sin(a)), z);
    };
    const QVector3D bottom(centre.x(), centre.y(), z0), top(centre.x(), centre.y(), z1);
    for (int i = 0; i < sides; ++i) {
        MeshGenerators::addQuad(out, corner(i, z0), corner(i + 1, z0), corner(i + 1, z1), corner(i, z1));
        out.insert(out.end(), {top, corner(i, z1), corner(i + 1, z1), bottom, corner(i + 1, z0), corner(i, z0)});
    }
    return out;
}

} // namespace

class TestTrisBoolOp : public QObject
{
    Q_OBJECT
private slots:
    void disjointBoxesLoadNothing();
    void sharedFaces_data();
    void sharedFaces();
    void edgeThroughOtherVertex();
    void crossingEdgesSplitByDirection();
    void classesSpreadOverBothMeshes_data();
    void classesSpreadOverBothMeshes();
    void piercedTriangleKeepsItsEdgesOutside();
    void longEdgesKeepExactNormals();
    void cubesCombine_data();
    void cubesCombine();
    void boxPairsCombine_data();
    void boxPairsCombine();
    void sliceAGridStepThickStays();
    void prismThroughHollowWall_data();
    void prismThroughHollowWall();
    void cubeAndSphereCombine_data();
    void cubeAndSphereCombine();
    void roundedSeamPointsStayJoined_data();
    void roundedSeamPointsStayJoined();
    void placedUnionJoinsFarPartOfB();
    void placedSpherePairsStayClosed_data();
    void placedSpherePairsStayClosed();
    void offPlateCentreUnionStaysClosed();
    void copyMinusItselfLeavesNothing();
    void cavityInsideTheOtherStays();
    void missingModelChangesNothing_data();
    void missingModelChangesNothing();
    void openScanGainsNoBadEdge_data();
    void openScanGainsNoBadEdge();
    void shiftedCopiesCombineClosed_data();
    void shiftedCopiesCombineClosed();
    void outcomeTellsWhetherTheResultIsClosed_data();
    void outcomeTellsWhetherTheResultIsClosed();
    void closedShellsOfATriangleList_data();
    void closedShellsOfATriangleList();
    void flatShellsWithinAWidth_data();
    void flatShellsWithinAWidth();
    void separateModels_data();
    void separateModels();
    void flatTriangleLeavesNoHole_data();
    void flatTriangleLeavesNoHole();
    void sameResultWhateverTheThreadCount_data();
    void sameResultWhateverTheThreadCount();
    void parallelLoadMatchesOneThread_data();
    void parallelLoadMatchesOneThread();
};

void TestTrisBoolOp::disjointBoxesLoadNothing()
{
    auto a = makeModel(MeshGenerators::cube({0, 0, 0}, 10));
    auto b = makeModel(MeshGenerators::cube({20, 0, 0}, 10));
    BoolOpProbe op;
    op.analyse(a.get(), b.get(), TrisBoolOp::Union);
    QVERIFY(!op.overlaps());
    QVERIFY(op.triangles().empty());
    QVERIFY(op.edges().empty());
}

void TestTrisBoolOp::sharedFaces_data()
{
    QTest::addColumn<bool>("flipB");
    QTest::addColumn<int>("orientationB");
    QTest::newRow("same facing") << false << 1;
    QTest::newRow("opposite facing") << true << -1;
}

void TestTrisBoolOp::sharedFaces()
{
    QFETCH(bool, flipB);
    QFETCH(int, orientationB);
    const TriangleList cube = MeshGenerators::cube({0, 0, 0}, 10);
    auto a = makeModel(cube);
    auto b = makeModel(flipB ? MeshGenerators::insideOut(cube) : cube);
    BoolOpProbe op;
    op.analyse(a.get(), b.get(), TrisBoolOp::Union, false);
    QVERIFY(op.overlaps());
    QCOMPARE(op.triangles().size(), size_t(12));
    QCOMPARE(op.intVertices().size(), size_t(8));
    for (const auto& tri : op.triangles()) {
        QCOMPARE(int(tri->mask), int(TrisBoolOp::BothMeshes));
        QCOMPARE(int(tri->orientation[0]), 1);
        QCOMPARE(int(tri->orientation[1]), orientationB);
    }
}

void TestTrisBoolOp::edgeThroughOtherVertex()
{
    // The octahedron's corner (5, 0, 0) touches the cube's edge (0,0,0)-(10,0,0).
    auto a = makeModel(MeshGenerators::cube({0, 0, 0}, 10));
    auto b = makeModel(octahedron({5, -3, 0}, 3));
    BoolOpProbe op;
    op.analyse(a.get(), b.get(), TrisBoolOp::Union, false);
    // No vertex was created: every one is a corner of an input.
    for (const Vec3i& v : op.intVertices()) {
        const bool cubeCorner = (v.x == 0 || v.x == 5000) && (v.y == 0 || v.y == 5000) && (v.z == 0 || v.z == 5000);
        const int offAxis = (v.x != 2500) + (v.y != -1500) + (v.z != 0);
        QVERIFY(cubeCorner || offAxis == 1);
    }
    const int touch = op.findVertex(Vec3i(2500, 0, 0));
    QVERIFY(touch >= 0);
    QCOMPARE(int(op.vertexMasks()[size_t(touch)]), int(TrisBoolOp::BothMeshes));
    const int cubeEdge = op.edgeIndex(op.findVertex(Vec3i(0, 0, 0)), op.findVertex(Vec3i(5000, 0, 0)));
    QVERIFY(cubeEdge >= 0);
    bool recorded = false;
    for (const TrisBoolOpEdgePoint& p : op.edges()[size_t(cubeEdge)]->points)
        recorded |= p.vertex == touch && p.type == TrisBoolOpEdgePoint::OtherVertex && p.value == touch;
    QVERIFY(recorded);
}

void TestTrisBoolOp::crossingEdgesSplitByDirection()
{
    auto a = makeModel(MeshGenerators::cube({0, 0, 0}, 10));
    auto b = makeModel(MeshGenerators::cube({5, 4, 3}, 10));
    BoolOpProbe op;
    op.analyse(a.get(), b.get(), TrisBoolOp::Union, false);
    QVERIFY(op.intVertices().size() > 16);
    for (size_t v = 16; v < op.intVertices().size(); ++v)
        QCOMPARE(int(op.vertexMasks()[v]), int(TrisBoolOp::BothMeshes));
    // Pieces of split edges carry the side of the other cube they lie on.
    QVERIFY(checkEdgeClasses(op, TrisBoolOp::MeshA, insideBox({5, 4, 3}, {15, 14, 13}), 1e-3) > 0);
    QVERIFY(checkEdgeClasses(op, TrisBoolOp::MeshB, insideBox({0, 0, 0}, {10, 10, 10}), 1e-3) > 0);
}

void TestTrisBoolOp::classesSpreadOverBothMeshes_data()
{
    QTest::addColumn<bool>("sphere");
    QTest::newRow("offset cubes") << false;
    QTest::newRow("cube and sphere") << true;
}

void TestTrisBoolOp::classesSpreadOverBothMeshes()
{
    QFETCH(bool, sphere);
    const QVector3D centre(10, 10, 10);
    auto a = makeModel(MeshGenerators::cube({0, 0, 0}, 10));
    auto b = makeModel(sphere ? MeshGenerators::sphere(6, 16, 24, centre)
                              : MeshGenerators::cube({5, 4, 3}, 10));
    const Inside insideA = insideBox({0, 0, 0}, {10, 10, 10});
    const Inside insideB = sphere ? insideSphere(centre, 6) : insideBox({5, 4, 3}, {15, 14, 13});
    BoolOpProbe op;
    op.analyse(a.get(), b.get(), TrisBoolOp::Union);
    QVERIFY(op.seeded);
    // The sphere's facets lie up to a few tenths inside its radius.
    const double margin = sphere ? 0.5 : 1e-3;
    QVERIFY(checkEdgeClasses(op, TrisBoolOp::MeshA, insideB, margin) > 0);
    QVERIFY(checkEdgeClasses(op, TrisBoolOp::MeshB, insideA, margin) > 0);
    // Every input edge of either mesh got a class.
    for (const auto& edge : op.edges())
        if ((edge->mask == TrisBoolOp::MeshA || edge->mask == TrisBoolOp::MeshB) && !edge->triangles.empty())
            QVERIFY(edge->classBits != 0 || !edge->points.empty());
}

void TestTrisBoolOp::piercedTriangleKeepsItsEdgesOutside()
{
    // The small cube pierces the top triangle (0,0,10)-(10,0,10)-(10,10,10)
    // without meeting its edges.
    auto a = makeModel(MeshGenerators::cube({0, 0, 0}, 10));
    auto b = makeModel(MeshGenerators::cube({6, 2, 9}, 1.5f));
    BoolOpProbe op;
    op.analyse(a.get(), b.get(), TrisBoolOp::Union);
    const int p4 = op.findVertex(Vec3i(0, 0, 5000));
    const int p5 = op.findVertex(Vec3i(5000, 0, 5000));
    const int p6 = op.findVertex(Vec3i(5000, 5000, 5000));
    for (auto [u, v] : {std::pair{p4, p5}, {p5, p6}, {p4, p6}}) {
        const int edge = op.edgeIndex(u, v);
        QVERIFY(edge >= 0);
        QVERIFY(op.edges()[size_t(edge)]->classBits & TrisBoolOp::Outside);
    }
    QVERIFY(checkEdgeClasses(op, TrisBoolOp::MeshB, insideBox({0, 0, 0}, {10, 10, 10}), 1e-3) > 0);
}

void TestTrisBoolOp::longEdgesKeepExactNormals()
{
    // 400 mm edges: the normal's components pass 32 bits at this grid.
    auto a = makeModel(MeshGenerators::cube({0, 0, 0}, 400));
    auto b = makeModel(MeshGenerators::cube({200, 150, 100}, 400));
    BoolOpProbe op;
    op.analyse(a.get(), b.get(), TrisBoolOp::Union);
    const double side = 400.0 * TrisBoolOp::scale;
    for (size_t t = 0; t < op.inputTriangleCount(); ++t) {
        const int64_t* n = op.triangles()[t]->normal;
        QCOMPARE(double(std::abs(n[0]) + std::abs(n[1]) + std::abs(n[2])), side * side);
    }
    QVERIFY(checkEdgeClasses(op, TrisBoolOp::MeshA, insideBox({200, 150, 100}, {600, 550, 500}), 1e-3) > 0);
}

void TestTrisBoolOp::cubesCombine_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<float>("size");
    QTest::addColumn<double>("volume");
    QTest::newRow("union") << int(TrisBoolOp::Union) << 10.0f << 1790.0;
    QTest::newRow("difference") << int(TrisBoolOp::Difference) << 10.0f << 790.0;
    QTest::newRow("intersection") << int(TrisBoolOp::Intersection) << 10.0f << 210.0;
    // 200 mm edges: the triangle normals need more than 32 bits.
    QTest::newRow("long union") << int(TrisBoolOp::Union) << 200.0f << 1790.0 * 8000;
    QTest::newRow("long difference") << int(TrisBoolOp::Difference) << 200.0f << 790.0 * 8000;
    QTest::newRow("long intersection") << int(TrisBoolOp::Intersection) << 200.0f << 210.0 * 8000;
}

void TestTrisBoolOp::cubesCombine()
{
    QFETCH(int, kind);
    QFETCH(float, size);
    QFETCH(double, volume);
    const float unit = size / 10;
    auto a = makeModel(MeshGenerators::cube({0, 0, 0}, size));
    auto b = makeModel(MeshGenerators::cube(QVector3D(5, 4, 3) * unit, size));
    TrisBoolOp op;
    QVERIFY(op.run(a.get(), b.get(), uint8_t(kind)) == TrisBoolOp::Outcome::Combined);
    QCOMPARE(borderEdges(*a), 0);
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(a->_m_mesh);
    QCOMPARE(edges.border, 0);
    QCOMPARE(edges.misoriented, 0);
    QVERIFY2(std::abs(meshVolume(*a) - volume) < 0.005 * volume, qPrintable(QString::number(meshVolume(*a))));
}

void TestTrisBoolOp::boxPairsCombine_data()
{
    QTest::addColumn<QVector3D>("minA");
    QTest::addColumn<float>("sizeA");
    QTest::addColumn<QVector3D>("minB");
    QTest::addColumn<float>("sizeB");
    QTest::addColumn<int>("kind");
    const char* kindNames[3] = {"union", "difference", "intersection"};
    // kinds: bits of the operations to test.
    auto rows = [&](const char* name, QVector3D minA, float sizeA, QVector3D minB, float sizeB, int kinds = 7) {
        for (int kind = 0; kind < 3; ++kind)
            if (kinds & (1 << kind))
                QTest::addRow("%s %s", name, kindNames[kind]) << minA << sizeA << minB << sizeB << kind;
    };
    // Overlaps without shared planes, around and below the origin; "shifted
    // first" is the second minus first of a scene where B was moved.
    rows("apart from planes", {0, 0, 0}, 10, {5, 4, 3}, 10);
    rows("around origin", {-5, -5, 0}, 10, {-1, -2, 2}, 10);
    rows("shifted first", {-1, -2, 2}, 10, {-5, -5, 0}, 10);
    rows("all negative", {-30, -30, -30}, 10, {-26, -27, -28}, 10);
    // A small box through one large face triangle, with no edge crossing.
    rows("small through face", {0, 0, 0}, 30, {13, 14, 28}, 5);
    rows("small through face below origin", {-15, -15, 0}, 30, {1, 2, 28}, 5);
    // Coplanar faces.
    rows("touching", {0, 0, 0}, 10, {10, 0, 0}, 10);
    rows("touching part of a face", {0, 0, 0}, 10, {10, 2, 3}, 4);
    rows("copy 0.01 mm away", {0, 0, 0}, 10, {0.01f, 0, 0}, 10);
    rows("copy 0.01 mm away on two axes", {0, 0, 0}, 10, {0.01f, 0.01f, 0}, 10);
    rows("sharing a corner's three planes", {0, 0, 0}, 10, {4, 0, 0}, 6);
    rows("sharing four planes", {0, 0, 0}, 10, {5, 0, 0}, 10);
    rows("standing inside on the floor", {0, 0, 0}, 10, {3, 3, 0}, 4);
}

// Exact volumes of two boxes combined; the result is a closed, consistently
// wound surface.
void TestTrisBoolOp::boxPairsCombine()
{
    QFETCH(QVector3D, minA);
    QFETCH(float, sizeA);
    QFETCH(QVector3D, minB);
    QFETCH(float, sizeB);
    QFETCH(int, kind);
    const double common = boxOverlap(minA, sizeA, minB, sizeB);
    const double volumeA = double(sizeA) * sizeA * sizeA, volumeB = double(sizeB) * sizeB * sizeB;
    const double expected[3] = {volumeA + volumeB - common, volumeA - common, common};
    auto a = makeModel(MeshGenerators::cube(minA, sizeA));
    auto b = makeModel(MeshGenerators::cube(minB, sizeB));
    TrisBoolOp op;
    QVERIFY(op.run(a.get(), b.get(), uint8_t(kind)) == TrisBoolOp::Outcome::Combined);
    QCOMPARE(badEdges(*a), 0);
    const double volume = MeshChecks::signedVolume(a->_m_mesh, a->_m_position);
    // An empty intersection leaves nothing at all.
    QVERIFY2(std::abs(volume - expected[kind]) <= 0.005 * expected[kind],
             qPrintable(QStringLiteral("%1 instead of %2").arg(volume).arg(expected[kind])));
}

// A box minus a larger one that starts a grid step inside it, with a small
// box far beyond its other side so that the whole of the first lies among
// the triangles the seam is worked on: the difference, a slice as thin as
// the grid's rounding that looks out all round, is all of the result.
void TestTrisBoolOp::sliceAGridStepThickStays()
{
    auto a = makeModel(MeshGenerators::cube({0, 0, 0}, 10));
    TriangleList cutter = MeshGenerators::cube({0.002f, -5, -5}, 20);
    const TriangleList beyond = MeshGenerators::cube({-20, 0, 0}, 1);
    cutter.insert(cutter.end(), beyond.begin(), beyond.end());
    auto b = makeModel(cutter);
    TrisBoolOp op;
    QVERIFY(op.run(a.get(), b.get(), TrisBoolOp::Difference) == TrisBoolOp::Outcome::Combined);
    QCOMPARE(badEdges(*a), 0);
    const double volume = MeshChecks::signedVolume(a->_m_mesh, a->_m_position);
    QVERIFY2(std::abs(volume - 0.2) <= 0.005 * 0.2, qPrintable(QStringLiteral("%1 instead of 0.2").arg(volume)));
}

void TestTrisBoolOp::prismThroughHollowWall_data()
{
    QTest::addColumn<QVector3D>("place");
    QTest::addColumn<int>("kind");
    for (int kind : {int(TrisBoolOp::Difference), int(TrisBoolOp::Intersection)}) {
        const char* name = kind == TrisBoolOp::Difference ? "hole" : "plug";
        QTest::addRow("%s around the origin", name) << QVector3D(0, 0, 0) << kind;
        QTest::addRow("%s away from the origin", name) << QVector3D(31, 32, 0) << kind;
    }
}

// A drilled hole through the top wall of a hollow cube, and its plug.
void TestTrisBoolOp::prismThroughHollowWall()
{
    QFETCH(QVector3D, place);
    QFETCH(int, kind);
    TriangleList shell = MeshGenerators::cube(place + QVector3D(-10, -10, 0), 20);
    const TriangleList cavity = MeshGenerators::insideOut(MeshGenerators::cube(place + QVector3D(-8, -8, 2), 16));
    shell.insert(shell.end(), cavity.begin(), cavity.end());
    const int sides = 16;
    const float radius = 3;
    const double plug = 0.5 * sides * radius * radius * std::sin(2 * M_PI / sides) * 2;
    const double expected = kind == TrisBoolOp::Difference ? 8000 - 4096 - plug : plug;
    auto a = makeModel(shell);
    auto b = makeModel(prism(place + QVector3D(1.3f, -0.7f, 0), radius, sides, 15, 25));
    TrisBoolOp op;
    QVERIFY(op.run(a.get(), b.get(), uint8_t(kind)) == TrisBoolOp::Outcome::Combined);
    QCOMPARE(badEdges(*a), 0);
    const double volume = MeshChecks::signedVolume(a->_m_mesh, a->_m_position);
    QVERIFY2(std::abs(volume - expected) < 0.005 * expected,
             qPrintable(QStringLiteral("%1 instead of %2").arg(volume).arg(expected)));
}

void TestTrisBoolOp::cubeAndSphereCombine_data()
{
    addKindRows();
}

void TestTrisBoolOp::cubeAndSphereCombine()
{
    QFETCH(int, kind);
    // The sphere pokes through the cube's top face only.
    const TriangleList sphere = MeshGenerators::sphere(4, 16, 24, {5.1f, 4.9f, 10.3f});
    auto a = makeModel(MeshGenerators::cube({0, 0, 0}, 10));
    auto b = makeModel(sphere);
    const double sphereVolume = meshVolume(*b);
    const double common = volumeBelow(sphere, 10);
    const double expected[3] = {1000 + sphereVolume - common, 1000 - common, common};
    TrisBoolOp op;
    QVERIFY(op.run(a.get(), b.get(), uint8_t(kind)) == TrisBoolOp::Outcome::Combined);
    QCOMPARE(borderEdges(*a), 0);
    QCOMPARE(MeshChecks::edgeReport(a->_m_mesh).border, 0);
    const double volume = meshVolume(*a);
    QVERIFY2(std::abs(volume - expected[kind]) < 0.005 * expected[kind],
             qPrintable(QStringLiteral("%1 instead of %2").arg(volume).arg(expected[kind])));
}

void TestTrisBoolOp::roundedSeamPointsStayJoined_data()
{
    addKindRows();
}

// Three seam points on one line of the grid come out slightly bent in the
// plane of a cut triangle of B, so its triangulation has a sliver along them
// and a piece over the sliver's long side; with the sliver dropped the piece
// left a T-junction and the intersection three open edges.
void TestTrisBoolOp::roundedSeamPointsStayJoined()
{
    QFETCH(int, kind);
    auto a = makeModel(MeshGenerators::sphere(20, 30, 30));
    auto b = makeModel(MeshGenerators::sphere(16, 30, 30, QVector3D(7, 2, 1)));
    TrisBoolOp op;
    QVERIFY(op.run(a.get(), b.get(), uint8_t(kind)) == TrisBoolOp::Outcome::Combined);
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(a->_m_mesh);
    QCOMPARE(edges.border, 0);
    QCOMPARE(edges.misoriented, 0);
    QCOMPARE(badEdges(*a), 0);
}

// Models placed as loading places them (off the origin): the part of B away
// from the common box is copied, the part near it is written from the work
// vertices, and both must give the corners on their border the same floats.
void TestTrisBoolOp::placedUnionJoinsFarPartOfB()
{
    Model a(QStringLiteral("a.stl")), b(QStringLiteral("b.stl"));
    MeshGenerators::addTo(a._m_mesh, MeshGenerators::sphere(20, 23, 23));
    MeshGenerators::addTo(b._m_mesh, MeshGenerators::sphere(16, 23, 23, QVector3D(7, 2, 1)));
    a.finishMeshUpdate(false, true);
    b.finishMeshUpdate(false, true);
    QVERIFY(a._m_position != b._m_position);
    TrisBoolOp op;
    QVERIFY(op.run(&a, &b, TrisBoolOp::Union) == TrisBoolOp::Outcome::Combined);
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(a._m_mesh);
    QCOMPARE(edges.border, 0);
    QCOMPARE(edges.misoriented, 0);
}

void TestTrisBoolOp::placedSpherePairsStayClosed_data()
{
    QTest::addColumn<int>("segments");
    QTest::addColumn<QVector3D>("centreB");
    QTest::addColumn<float>("radiusB");
    // Sides that B's mesh meets only in points (two crossings rounded onto
    // one vertex): the triangle was written whole against cut neighbours.
    QTest::newRow("off-centre 47") << 47 << QVector3D(7, 2, 1) << 16.0f;
    QTest::newRow("off-centre 60") << 60 << QVector3D(7, 2, 1) << 16.0f;
    QTest::newRow("equal 87") << 87 << QVector3D(10, 0, 0) << 20.0f;
    // A crossing rounded past a nearby side of the crossed triangle.
    QTest::newRow("off-centre 50") << 50 << QVector3D(7, 2, 1) << 16.0f;
    QTest::newRow("off-centre 52") << 52 << QVector3D(7, 2, 1) << 16.0f;
    // Crossings close to a corner on one line with it: the pieces on that
    // side of the corner collapse into a sliver.
    QTest::newRow("off-centre 105") << 105 << QVector3D(7, 2, 1) << 16.0f;
    // A crossing of two edges rounded past a nearby side.
    QTest::newRow("equal 69") << 69 << QVector3D(7, 0, 0) << 20.0f;
    // Triangles of B just outside the common box, within the growth that
    // takes the near part: written with the near part and copied again.
    QTest::newRow("equal 54") << 54 << QVector3D(7, 0, 0) << 20.0f;
}

// Sphere pairs placed as loading places them. Every result is closed with
// each edge run once each way, and the three results fit together by volume:
// union + intersection = A + B, difference + intersection = A.
void TestTrisBoolOp::placedSpherePairsStayClosed()
{
    QFETCH(int, segments);
    QFETCH(QVector3D, centreB);
    QFETCH(float, radiusB);
    double volumes[3] = {0, 0, 0};
    double volumeA = 0, volumeB = 0;
    for (int kind = 0; kind < 3; ++kind) {
        Model a(QStringLiteral("a.stl")), b(QStringLiteral("b.stl"));
        MeshGenerators::addTo(a._m_mesh, MeshGenerators::sphere(20, segments, segments));
        MeshGenerators::addTo(b._m_mesh, MeshGenerators::sphere(radiusB, segments, segments, centreB));
        a.finishMeshUpdate(false, true);
        b.finishMeshUpdate(false, true);
        volumeA = meshVolume(a);
        volumeB = meshVolume(b);
        TrisBoolOp op;
        QVERIFY(op.run(&a, &b, uint8_t(kind)) == TrisBoolOp::Outcome::Combined);
        const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(a._m_mesh);
        QCOMPARE(edges.border, 0);
        QCOMPARE(edges.misoriented, 0);
        volumes[kind] = meshVolume(a);
    }
    // A triangle too many or too few along the seam is about 0.1 mm3 here.
    const double tolerance = 2e-6 * volumeA;
    QVERIFY2(std::abs(volumes[0] + volumes[2] - volumeA - volumeB) < tolerance,
             qPrintable(QStringLiteral("union %1, intersection %2").arg(volumes[0]).arg(volumes[2])));
    QVERIFY2(std::abs(volumes[1] + volumes[2] - volumeA) < tolerance,
             qPrintable(QStringLiteral("difference %1, intersection %2").arg(volumes[1]).arg(volumes[2])));
}

// Models away from the plate's origin: A's corners moved onto the plate and
// back came out a bit off, so its triangles the union rewrote no longer met
// the ones it left in place (160 open edges here).
void TestTrisBoolOp::offPlateCentreUnionStaysClosed()
{
    auto a = makeModel(MeshGenerators::sphere(10, 24, 48));
    auto b = makeModel(MeshGenerators::sphere(10, 24, 48));
    a->_m_position = QVector3D(30, -20, 10);
    b->_m_position = QVector3D(42, -12, 10);
    const double volumeA = meshVolume(*a);
    TrisBoolOp op;
    QVERIFY(op.run(a.get(), b.get(), TrisBoolOp::Union) == TrisBoolOp::Outcome::Combined);
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(a->_m_mesh);
    QCOMPARE(edges.border, 0);
    QCOMPARE(edges.misoriented, 0);
    QVERIFY(meshVolume(*a) > 1.8 * volumeA && meshVolume(*a) < 2 * volumeA);
}

// Every triangle shared and facing the same way: none qualifies, and the
// difference left A whole.
void TestTrisBoolOp::copyMinusItselfLeavesNothing()
{
    for (const TriangleList& shape : {MeshGenerators::cube({0, 0, 0}, 10), MeshGenerators::sphere(10, 12, 24)}) {
        auto a = makeModel(shape);
        auto b = makeModel(shape);
        TrisBoolOp op;
        QVERIFY(op.run(a.get(), b.get(), TrisBoolOp::Difference) == TrisBoolOp::Outcome::Combined);
        QCOMPARE(MeshChecks::liveTriangles(a->_m_mesh), 0);
    }
}

// A cube of 20 with a cavity of 10 in its middle, cut down to its common
// part with a larger cube that holds the cavity: the cavity's shell faces
// inward and is closed in itself among the rewritten triangles, with the kept
// solid behind its faces. It stays as it was, a cavity of the result.
void TestTrisBoolOp::cavityInsideTheOtherStays()
{
    TriangleList hollowCube = MeshGenerators::cube({0, 0, 0}, 20);
    TriangleList cavity = MeshGenerators::cube({5, 5, 5}, 10);
    for (size_t i = 0; i + 2 < cavity.size(); i += 3)
        std::swap(cavity[i + 1], cavity[i + 2]);
    hollowCube.insert(hollowCube.end(), cavity.begin(), cavity.end());
    auto a = makeModel(hollowCube);
    auto b = makeModel(MeshGenerators::cube({3, 3, 3}, 30));
    TrisBoolOp op;
    QVERIFY(op.run(a.get(), b.get(), TrisBoolOp::Intersection) == TrisBoolOp::Outcome::Combined);
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(a->_m_mesh);
    QVERIFY(edges.closedAndOriented());
    QCOMPARE(edges.shells, 2);
    QVERIFY2(std::abs(meshVolume(*a) - (17.0 * 17 * 17 - 1000)) < 1e-3, qPrintable(QString::number(meshVolume(*a))));
    QCOMPARE(insideout::strayInsideOutShells(a->_m_mesh).shells, 0);
}

void TestTrisBoolOp::missingModelChangesNothing_data()
{
    addKindRows();
}

// Without a second model there is nothing to combine: the run says so and
// A stays as it was (an intersection used to empty it).
void TestTrisBoolOp::missingModelChangesNothing()
{
    QFETCH(int, kind);
    auto a = makeModel(MeshGenerators::cube({0, 0, 0}, 10));
    TrisBoolOp op;
    QVERIFY(op.run(a.get(), nullptr, uint8_t(kind)) == TrisBoolOp::Outcome::MissingModel);
    QCOMPARE(MeshChecks::liveTriangles(a->_m_mesh), 12);
    QVERIFY(std::abs(meshVolume(*a) - 1000) < 1e-3);
}

void TestTrisBoolOp::openScanGainsNoBadEdge_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("union") << 0;
    QTest::newRow("difference") << 1;
}

// Wuson, open at 412 edges, with a copy of it 5 mm away, run by the kernel
// itself (the job refuses open inputs): the seam repair keeps the round that
// the welded check finds best, so the result has no non-manifold or
// misoriented edge and no open edge beyond the two inputs' own.
void TestTrisBoolOp::openScanGainsNoBadEdge()
{
    QFETCH(int, kind);
    const TriangleList original = ScannedMeshes::load(ScannedMeshes::scans().front(), 50.0f);
    if (original.empty())
        QSKIP("the assimp test models are not installed");
    TriangleList moved = original;
    for (QVector3D& p : moved)
        p += QVector3D(5, 3, 0);
    auto a = makeModel(original);
    auto b = makeModel(moved);
    const int inputOpen = MeshChecks::edgeReport(a->_m_mesh).border;
    QVERIFY(inputOpen > 0);
    TrisBoolOp op;
    const TrisBoolOp::Outcome outcome = op.run(a.get(), b.get(), uint8_t(kind));
    const MeshChecks::EdgeReport e = MeshChecks::edgeReport(a->_m_mesh);
    QVERIFY2(e.nonManifold == 0 && e.misoriented == 0 && e.border <= 2 * inputOpen,
             qPrintable(QStringLiteral("%1 open, %2 non-manifold, %3 misoriented")
                            .arg(e.border).arg(e.nonManifold).arg(e.misoriented)));
    // Open inputs give an open result: it counts as combined while it has
    // no fault beyond theirs.
    QVERIFY(outcome == TrisBoolOp::Outcome::Combined);
}

void TestTrisBoolOp::shiftedCopiesCombineClosed_data()
{
    QTest::addColumn<int>("shape"); // 0 a sphere of radius 10, 1 the scans' pebble, 2 it turned about x
    QTest::addColumn<QVector3D>("shift");
    QTest::addColumn<float>("size"); // of the pebble's largest side, in mm
    const char* names[] = {"sphere", "pebble", "pebble turned"};
    for (int shape = 0; shape < 3; ++shape) {
        QTest::addRow("%s 0.01 mm away", names[shape]) << shape << QVector3D(0.01f, 0.007f, 0) << 20.0f;
        QTest::addRow("%s 0.01 mm along x", names[shape]) << shape << QVector3D(0.01f, 0, 0) << 20.0f;
        if (shape == 2) {
            QTest::addRow("%s 0.01 mm along z", names[shape]) << shape << QVector3D(0, 0, 0.01f) << 20.0f;
            QTest::addRow("%s 0.01 mm along a diagonal", names[shape])
                << shape << QVector3D(0.01f, 0.01f, 0.01f) / std::sqrt(3.0f) << 20.0f;
        }
        QTest::addRow("%s 5 mm away", names[shape]) << shape << QVector3D(5, 3, 0) << 20.0f;
    }
    // At the scans' 50 mm the faces are longer against the same shift.
    for (int shape = 1; shape < 3; ++shape) {
        QTest::addRow("%s at 50 mm, 0.01 mm away", names[shape]) << shape << QVector3D(0.01f, 0.007f, 0) << 50.0f;
        QTest::addRow("%s at 50 mm, 0.01 mm along x", names[shape]) << shape << QVector3D(0.01f, 0, 0) << 50.0f;
        QTest::addRow("%s at 50 mm, 5 mm away", names[shape]) << shape << QVector3D(5, 3, 0) << 50.0f;
    }
}

// A model and a copy of it moved a little: nearly the same surfaces. Every
// result is closed and consistently wound, keeps no two triangles back to
// back, and the volumes fit together:
// union + intersection = A + B, A - B + intersection = A, B - A +
// intersection = B. A copy moved by s much less than the model's features
// leaves s times A's shadow along s in either difference. The volumes are
// checked first: a result that is not closed yet must still not gain or lose
// volume.
void TestTrisBoolOp::shiftedCopiesCombineClosed()
{
    QFETCH(int, shape);
    QFETCH(QVector3D, shift);
    QFETCH(float, size);
    const ScannedMeshes::Turn turns[] = {ScannedMeshes::Turn::none, ScannedMeshes::Turn::quarterAboutX};
    const TriangleList original = shape == 0 ? MeshGenerators::sphere(10, 24, 48)
                                             : ScannedMeshes::load({"pebble", nullptr, 0, true}, size, turns[shape - 1]);
    TriangleList moved = original;
    for (QVector3D& p : moved)
        p += shift;
    // Union, A - B, intersection, and B - A with the copy as the first model.
    double volumes[4] = {0, 0, 0, 0};
    double volumeA = 0, volumeB = 0;
    MeshChecks::EdgeReport edges[4];
    insideout::Finding insideOut[4];
    int backToBack[4] = {0, 0, 0, 0};
    TrisBoolOp::Outcome outcomes[4];
    for (int kind = 0; kind < 4; ++kind) {
        auto a = makeModel(original);
        auto b = makeModel(moved);
        volumeA = meshVolume(*a);
        volumeB = meshVolume(*b);
        const bool copyFirst = kind == 3;
        Model* first = copyFirst ? b.get() : a.get();
        TrisBoolOp op;
        outcomes[kind] = op.run(first, copyFirst ? a.get() : b.get(), uint8_t(copyFirst ? TrisBoolOp::Difference : kind));
        edges[kind] = MeshChecks::edgeReport(first->_m_mesh);
        insideOut[kind] = insideout::strayInsideOutShells(first->_m_mesh);
        backToBack[kind] = backToBackTriangles(first->_m_mesh);
        volumes[kind] = meshVolume(*first);
    }
    QVERIFY2(std::abs(volumes[0] + volumes[2] - 2 * volumeA) < 1e-3 * volumeA,
             qPrintable(QStringLiteral("union %1, intersection %2").arg(volumes[0]).arg(volumes[2])));
    QVERIFY2(std::abs(volumes[1] + volumes[2] - volumeA) < 1e-3 * volumeA,
             qPrintable(QStringLiteral("difference %1, intersection %2").arg(volumes[1]).arg(volumes[2])));
    QVERIFY2(std::abs(volumes[3] + volumes[2] - volumeB) < 1e-3 * volumeB,
             qPrintable(QStringLiteral("copy minus model %1, intersection %2").arg(volumes[3]).arg(volumes[2])));
    if (shift.length() < 1) {
        const double expected = sweptVolume(original, shift);
        for (int kind : {1, 3})
            QVERIFY2(std::abs(volumes[kind] - expected) <= 0.01 * expected,
                     qPrintable(QStringLiteral("kind %1: difference %2 instead of %3").arg(kind).arg(volumes[kind]).arg(expected)));
    }
    for (int kind = 0; kind < 4; ++kind) {
        // A closed result is never reported as a failure.
        if (edges[kind].closedAndOriented())
            QVERIFY(outcomes[kind] == TrisBoolOp::Outcome::Combined);
        QVERIFY2(edges[kind].closedAndOriented(),
                 qPrintable(QStringLiteral("kind %1: %2 open, %3 non-manifold, %4 misoriented")
                                .arg(kind).arg(edges[kind].border).arg(edges[kind].nonManifold)
                                .arg(edges[kind].misoriented)));
        QVERIFY2(backToBack[kind] == 0, qPrintable(QStringLiteral("kind %1: %2 triangles back to back")
                                                        .arg(kind).arg(backToBack[kind])));
        QVERIFY2(insideOut[kind].shells == 0,
                 qPrintable(QStringLiteral("kind %1: %2 shells inside out, %3 mm³")
                                .arg(kind).arg(insideOut[kind].shells).arg(insideOut[kind].volume)));
    }
}

void TestTrisBoolOp::outcomeTellsWhetherTheResultIsClosed_data()
{
    QTest::addColumn<int>("turn"); // how the duck is laid: as stored, over about x, over about y
    QTest::addColumn<QVector3D>("shift");
    // Where the copy passes through itself, its surface runs on inside the
    // copy, just outside the duck: classed against the duck alone, that
    // inner wall was kept by the union, and the seam's fill closed it into a
    // small shell of its own; the intersection kept such walls inside the
    // duck. Along a few seams moved along x or z, the intersection also
    // closed folds flat within the grid's rounding, whose faces look out of
    // it on one side and into it on the other, into shells of their own.
    const char* turns[] = {"duck", "duck over about x", "duck over about y"};
    const std::pair<int, QVector3D> rows[] = {{0, {0.01f, 0, 0}}, {1, {0.01f, 0, 0}}, {2, {0, 0, 0.01f}},
                                              {0, {0, 0, 0.01f}}, {1, {0, 0.01f, 0}}, {0, {0.01f, 0.007f, 0}}};
    for (const auto& [turn, shift] : rows)
        QTest::addRow("%s moved (%g, %g, %g)", turns[turn], double(shift.x()), double(shift.y()), double(shift.z()))
            << turn << shift;
}

// The refined duck at 50 mm and a copy of it moved 0.01 mm, where the faces
// of both nearly coincide all over. Whatever the kernel makes of that, what
// it reports must be what it left: Combined for a closed, consistently wound
// result of the pair's volume, and only for one. A caller that trusts the
// outcome would otherwise hand over a broken mesh or a wrong solid, or
// refuse a sound one. The duck's surface passes through itself in a few
// places, where the copy's crossings do not tell inside from outside, and
// its flat side lies in one plane with the copy's when moved along it:
// every result is combined all the same, the differences a sliver of the
// swept volume.
void TestTrisBoolOp::outcomeTellsWhetherTheResultIsClosed()
{
    QFETCH(int, turn);
    QFETCH(QVector3D, shift);
    const ScannedMeshes::Turn turns[] = {ScannedMeshes::Turn::none, ScannedMeshes::Turn::quarterAboutX,
                                         ScannedMeshes::Turn::quarterAboutY};
    const TriangleList original = ScannedMeshes::load(ScannedMeshes::convertedScans().front(), 50.0f, turns[turn]);
    if (original.empty())
        QSKIP("the assimp test models or assimp's command-line tool are not installed");
    TriangleList moved = original;
    for (QVector3D& p : moved)
        p += shift;
    const double swept = sweptVolume(original, shift);
    // Union, A - B, intersection, and B - A with the copy as the first model.
    for (int kind = 0; kind < 4; ++kind) {
        auto a = makeModel(original);
        auto b = makeModel(moved);
        const double volumeA = meshVolume(*a);
        const double expected[] = {volumeA + swept, swept, volumeA - swept, swept};
        const bool copyFirst = kind == 3;
        Model* first = copyFirst ? b.get() : a.get();
        TrisBoolOp op;
        const TrisBoolOp::Outcome outcome =
            op.run(first, copyFirst ? a.get() : b.get(), uint8_t(copyFirst ? TrisBoolOp::Difference : kind));
        const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(first->_m_mesh);
        QVERIFY2((outcome == TrisBoolOp::Outcome::Combined) == edges.closedAndOriented(),
                 qPrintable(QStringLiteral("kind %1: outcome %2 for %3 open, %4 non-manifold, %5 misoriented")
                                .arg(kind).arg(int(outcome)).arg(edges.border).arg(edges.nonManifold)
                                .arg(edges.misoriented)));
        const double volume = meshVolume(*first);
        QVERIFY2(outcome == TrisBoolOp::Outcome::Combined, qPrintable(QStringLiteral("kind %1 refused").arg(kind)));
        QVERIFY2(std::abs(volume - expected[kind]) <= 0.01 * expected[kind],
                 qPrintable(QStringLiteral("kind %1: %2 instead of %3").arg(kind).arg(volume).arg(expected[kind])));
        // The two overlap all over: their union and their intersection are
        // each one solid, one shell.
        if (kind == TrisBoolOp::Union || kind == TrisBoolOp::Intersection)
            QVERIFY2(edges.shells == 1, qPrintable(QStringLiteral("kind %1: %2 shells").arg(kind).arg(edges.shells)));
    }
}

void TestTrisBoolOp::closedShellsOfATriangleList_data()
{
    QTest::addColumn<QVector<int>>("corners"); // three a triangle
    QTest::addColumn<QVector<int>>("shellSizes"); // of the closed shells, by their first triangle
    // A tetrahedron on corners from `first` on, wound outwards.
    const auto tetrahedron = [](int first) {
        const QVector<int> corners{0, 2, 1, 0, 1, 3, 1, 2, 3, 2, 0, 3};
        QVector<int> placed;
        for (int c : corners)
            placed.append(first + c);
        return placed;
    };
    QVector<int> turned = tetrahedron(0);
    std::swap(turned[3], turned[4]);
    // Its side 0-1 is the one the other tetrahedron has as 4-5.
    QVector<int> onItsEdge = tetrahedron(4);
    for (int& v : onItsEdge)
        v = v == 4 ? 0 : v == 5 ? 1 : v;
    QTest::newRow("tetrahedron") << tetrahedron(0) << QVector<int>{4};
    QTest::newRow("a face missing") << tetrahedron(0).mid(0, 9) << QVector<int>{};
    QTest::newRow("a face turned over") << turned << QVector<int>{};
    QTest::newRow("two apart") << tetrahedron(0) + tetrahedron(4) << QVector<int>{4, 4};
    // Four triangles on one side, two each way: closed, one shell by its sides.
    QTest::newRow("two on one edge") << tetrahedron(0) + onItsEdge << QVector<int>{8};
    // A face of the rest of a mesh on a side of one, beside one apart.
    QTest::newRow("one touched by an open face")
        << tetrahedron(0) + QVector<int>{1, 0, 9} + tetrahedron(4) << QVector<int>{4};
    // Enough for the threads to share the sides out, each shell's faces far
    // apart in the list, and the last one open.
    constexpr int many = 1000;
    QVector<int> spread;
    for (int face = 0; face < 4; ++face)
        for (int t = 0; t < many; ++t)
            if (face < 3 || t + 1 < many)
                spread += tetrahedron(4 * t).mid(3 * face, 3);
    QTest::newRow("many, faces far apart") << spread << QVector<int>(many - 1, 4);
}

// The shells of the result that close in themselves are the ones whose fronts
// are looked at: a shell that runs on into the rest of the mesh, or is open,
// is none of them.
void TestTrisBoolOp::closedShellsOfATriangleList()
{
    QFETCH(QVector<int>, corners);
    QFETCH(QVector<int>, shellSizes);
    std::vector<std::array<int, 3>> triangles;
    for (int i = 0; i + 2 < corners.size(); i += 3)
        triangles.push_back({corners[i], corners[i + 1], corners[i + 2]});
    QVector<int> sizes;
    for (const std::vector<size_t>& shell : TrisBoolOpShells::closed(triangles))
        sizes.append(int(shell.size()));
    QCOMPARE(sizes, shellSizes);
}

void TestTrisBoolOp::flatShellsWithinAWidth_data()
{
    QTest::addColumn<QVector<int>>("points"); // four corners of a tetrahedron, x y z each
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("flat");
    const QVector<int> lowApex{0, 0, 0, 100, 0, 0, 0, 100, 0, 30, 30, 1};
    QVector<int> highApex = lowApex;
    highApex.last() = 2;
    // A fold that an intersection of a scan with a moved copy left: two
    // slivers either side of a side of a triangle and the seam's fill
    // between them, 0.92 steps thick across its largest face.
    const QVector<int> fold{9202, 4247, 4600, 9222, 4254, 4681, 9217, 4253, 4659, 9216, 4253, 4660};
    QTest::newRow("apex a step above the base") << lowApex << 1.0 << true;
    QTest::newRow("apex two steps above") << highApex << 1.5 << false;
    QTest::newRow("fold within a cell's diagonal") << fold << std::sqrt(3.0) << true;
    QTest::newRow("fold beyond half of it") << fold << std::sqrt(3.0) / 2 << false;
    // No face has a plane to measure from.
    QTest::newRow("corners in a line") << QVector<int>{0, 0, 0, 1, 0, 0, 2, 0, 0, 5, 0, 0} << 1.0 << false;
}

void TestTrisBoolOp::flatShellsWithinAWidth()
{
    QFETCH(QVector<int>, points);
    QFETCH(double, width);
    QFETCH(bool, flat);
    std::vector<Vec3i> corners;
    for (int i = 0; i + 2 < points.size(); i += 3)
        corners.emplace_back(points[i], points[i + 1], points[i + 2]);
    const std::vector<std::array<int, 3>> triangles{{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
    const std::vector<size_t> shell{0, 1, 2, 3};
    QCOMPARE(TrisBoolOpShells::flatWithin(triangles, corners, shell, shell, width), flat);
}

void TestTrisBoolOp::separateModels_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("shapeB"); // 0 cube of 10, 1 cube of 4, 2 octahedron 3 across its centre
    QTest::addColumn<QVector3D>("placeB"); // the cube's lowest corner, the octahedron's centre
    QTest::addColumn<double>("volume");
    const char* kinds[] = {"union", "difference", "intersection"};
    auto rows = [&](const char* name, int shape, QVector3D place, std::array<double, 3> volumes) {
        for (int kind = 0; kind < 3; ++kind)
            QTest::addRow("%s %s", name, kinds[kind]) << kind << shape << place << volumes[size_t(kind)];
    };
    // Apart: a union holds both, a difference leaves A as it was, and
    // nothing is common to them.
    rows("apart", 0, {20, 0, 0}, {2000, 1000, 0});
    // Boxes overlap, surfaces do not meet: B inside A.
    rows("inside", 1, {3, 3, 3}, {1000, 936, 64});
    // B's box overlaps A at its corner edge, B itself stays off it.
    rows("off the corner", 2, {12, 12, 5}, {1036, 1000, 0});
}

void TestTrisBoolOp::separateModels()
{
    QFETCH(int, kind);
    QFETCH(int, shapeB);
    QFETCH(QVector3D, placeB);
    QFETCH(double, volume);
    auto a = makeModel(MeshGenerators::cube({0, 0, 0}, 10));
    auto b = makeModel(shapeB == 2 ? octahedron(placeB, 3) : MeshGenerators::cube(placeB, shapeB == 0 ? 10 : 4));
    TrisBoolOp op;
    QVERIFY(op.run(a.get(), b.get(), uint8_t(kind)) == TrisBoolOp::Outcome::Combined);
    QCOMPARE(borderEdges(*a), 0);
    QVERIFY2(std::abs(meshVolume(*a) - volume) <= 1e-3 * volume, qPrintable(QString::number(meshVolume(*a))));
}

void TestTrisBoolOp::flatTriangleLeavesNoHole_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("volume");
    // The other cube overlaps a block of 5 by 4 by 4.
    QTest::newRow("union") << int(TrisBoolOp::Union) << 1920.0;
    QTest::newRow("difference") << int(TrisBoolOp::Difference) << 920.0;
    QTest::newRow("intersection") << int(TrisBoolOp::Intersection) << 80.0;
}

// A closed cube with a triangle without area on the diagonal of its face
// x = 10, the diagonal's midpoint its third corner: one neighbour has the
// diagonal whole, the other is split at the midpoint. The boolean drops the
// flat triangle; where the other cube cuts that face beside the diagonal,
// the diagonal and its halves are then the sides of one triangle each: not
// the border of the loaded part, but a hole to close.
void TestTrisBoolOp::flatTriangleLeavesNoHole()
{
    QFETCH(int, kind);
    QFETCH(double, volume);
    TriangleList cube = MeshGenerators::cube({0, 0, 0}, 10);
    size_t first = cube.size();
    int side = -1;
    for (size_t i = 0; i + 2 < cube.size() && side < 0; i += 3)
        for (int k = 0; k < 3 && side < 0; ++k) {
            const QVector3D &p = cube[i + size_t(k)], &q = cube[i + size_t(k + 1) % 3];
            if (p.x() == 10 && q.x() == 10 && p.y() != q.y() && p.z() != q.z()) {
                first = i;
                side = k;
            }
        }
    QVERIFY(side >= 0);
    const QVector3D a = cube[first + size_t(side)], b = cube[first + size_t(side + 1) % 3];
    const QVector3D c = cube[first + size_t(side + 2) % 3], m = (a + b) / 2;
    cube.erase(cube.begin() + long(first), cube.begin() + long(first) + 3);
    cube.insert(cube.end(), {a, m, c, m, b, c, a, b, m});
    auto model = makeModel(cube);
    QVERIFY(MeshChecks::edgeReport(model->_m_mesh).closedAndOriented());
    // Through the face at y, z >= 6 or at y >= 6, z <= 4, off the diagonal.
    const bool rising = (b.y() - a.y()) * (b.z() - a.z()) > 0;
    auto other = makeModel(MeshGenerators::cube({5, 6, rising ? -6.0f : 6.0f}, 10));
    TrisBoolOp op;
    const TrisBoolOp::Outcome outcome = op.run(model.get(), other.get(), uint8_t(kind));
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(model->_m_mesh);
    QVERIFY2(edges.closedAndOriented(), qPrintable(QStringLiteral("%1 open, %2 non-manifold, %3 misoriented")
                                                      .arg(edges.border).arg(edges.nonManifold).arg(edges.misoriented)));
    QVERIFY(outcome == TrisBoolOp::Outcome::Combined);
    QVERIFY2(std::abs(meshVolume(*model) - volume) <= 1e-3 * volume, qPrintable(QString::number(meshVolume(*model))));
}

void TestTrisBoolOp::sameResultWhateverTheThreadCount_data()
{
    QTest::addColumn<int>("kind");
    // The scans' pebble and its copy moved 0.01 mm, whose seams the result
    // mends where both surfaces nearly coincide; else two spheres.
    QTest::addColumn<bool>("nearlyCoincident");
    const char* kinds[] = {"union", "difference", "intersection"};
    for (int kind = 0; kind < 3; ++kind) {
        QTest::addRow("%s", kinds[kind]) << kind << false;
        QTest::addRow("%s of nearly coincident surfaces", kinds[kind]) << kind << true;
    }
}

// The searches run on the thread pool; the result must not show it: the same
// triangles in the same order with one thread as with many.
void TestTrisBoolOp::sameResultWhateverTheThreadCount()
{
    QFETCH(int, kind);
    QFETCH(bool, nearlyCoincident);
    TriangleList first, second;
    if (nearlyCoincident) {
        first = ScannedMeshes::load({"pebble", nullptr, 0, true}, 20.0f, ScannedMeshes::Turn::quarterAboutX);
        second = first;
        for (QVector3D& p : second)
            p += QVector3D(0.01f, 0.007f, 0);
    } else {
        // Enough triangles for the work to be cut into many chunks.
        first = MeshGenerators::sphere(10, 70, 70);
        second = MeshGenerators::sphere(8, 60, 60, QVector3D(7, 2, 1));
    }
    auto combine = [&](int threads) {
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
        auto a = makeModel(first);
        auto b = makeModel(second);
        TrisBoolOp op;
        const TrisBoolOp::Outcome outcome = op.run(a.get(), b.get(), uint8_t(kind));
        std::vector<QVector3D> corners;
        MeshChecks::forEachTriangle(a->_m_mesh, [&corners](const QVector3D* c) { corners.insert(corners.end(), c, c + 3); });
        return std::make_pair(outcome, corners);
    };
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    const auto one = combine(1);
    const auto two = combine(2);
    const auto four = combine(4);
    const auto eight = combine(8);
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    QVERIFY(one.second.size() > 3000);
    QVERIFY(one == two);
    QVERIFY(one == four);
    QVERIFY(one == eight);
}

namespace {

// The triangles again, each `step`-th one once more, turned round where `reversed`.
TriangleList withRepeats(const TriangleList& triangles, size_t step, bool reversed)
{
    TriangleList out = triangles;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3 * step) {
        out.push_back(triangles[i]);
        out.push_back(triangles[i + (reversed ? 2 : 1)]);
        out.push_back(triangles[i + (reversed ? 1 : 2)]);
    }
    return out;
}

// Triangles without area: two equal corners, three corners in a row, and
// corners closer than the grid, which meet there.
TriangleList withFlatTriangles(TriangleList triangles)
{
    const size_t count = triangles.size();
    for (size_t i = 0; i + 2 < count; i += 3 * 37) {
        const QVector3D a = triangles[i], b = triangles[i + 1];
        for (const QVector3D& p : {a, a, b, a, (a + b) / 2, b, a, a + QVector3D(0.0004f, 0, 0), b})
            triangles.push_back(p);
    }
    return triangles;
}

// Corners a little apart that round to one grid point: two input vertices
// become one work vertex.
TriangleList withNearlyEqualCorners(TriangleList triangles)
{
    for (size_t i = 0; i < triangles.size(); i += 5)
        triangles[i] += QVector3D(0.0003f, 0, -0.0002f);
    return triangles;
}

void compareWorkData(const TrisBoolOp& one, const TrisBoolOp& pool)
{
    QCOMPARE(pool.intVertices().size(), one.intVertices().size());
    for (size_t v = 0; v < one.intVertices().size(); ++v) {
        const Vec3i& p = one.intVertices()[v];
        const Vec3i& q = pool.intVertices()[v];
        QVERIFY2(p.x == q.x && p.y == q.y && p.z == q.z, qPrintable(QString("vertex %1").arg(v)));
        QCOMPARE(int(pool.vertexMasks()[v]), int(one.vertexMasks()[v]));
        QCOMPARE(pool.findVertex(p), int(v));
    }
    QCOMPARE(pool.edges().size(), one.edges().size());
    for (size_t e = 0; e < one.edges().size(); ++e) {
        const TrisBoolOpEdge& a = *one.edges()[e];
        const TrisBoolOpEdge& b = *pool.edges()[e];
        QVERIFY2(a.v0 == b.v0 && a.v1 == b.v1 && a.index == b.index && a.mask == b.mask && a.classBits == b.classBits,
                 qPrintable(QString("edge %1").arg(e)));
        QVERIFY(std::equal(a.triangles.begin(), a.triangles.end(), b.triangles.begin(), b.triangles.end()));
        QVERIFY(std::equal(a.opposite.begin(), a.opposite.end(), b.opposite.begin(), b.opposite.end()));
        QCOMPARE(pool.edgeIndex(a.v0, a.v1), int(e));
    }
    QCOMPARE(pool.triangles().size(), one.triangles().size());
    for (size_t t = 0; t < one.triangles().size(); ++t) {
        const TrisBoolOpTri& a = *one.triangles()[t];
        const TrisBoolOpTri& b = *pool.triangles()[t];
        QVERIFY2(std::equal(a.v, a.v + 3, b.v) && std::equal(a.normal, a.normal + 3, b.normal) && a.index == b.index
                     && a.mask == b.mask && a.orientation[0] == b.orientation[0] && a.orientation[1] == b.orientation[1],
                 qPrintable(QString("triangle %1").arg(t)));
    }
}

} // namespace

void TestTrisBoolOp::parallelLoadMatchesOneThread_data()
{
    QTest::addColumn<TriangleList>("first");
    QTest::addColumn<TriangleList>("second");
    const TriangleList sphere = MeshGenerators::sphere(10, 40, 40);
    const TriangleList other = MeshGenerators::sphere(8, 30, 30, QVector3D(7, 2, 1));
    QTest::newRow("two spheres") << sphere << other;
    QTest::newRow("repeated triangles") << withRepeats(sphere, 7, false) << withRepeats(other, 5, false);
    QTest::newRow("repeated triangles turned round") << withRepeats(sphere, 3, true) << withRepeats(other, 4, true);
    // A triangle three times, the second turned round: the last one's facing holds.
    QTest::newRow("repeated triangles both ways") << withRepeats(withRepeats(sphere, 3, true), 3, false) << sphere;
    QTest::newRow("triangles without area") << withFlatTriangles(sphere) << withFlatTriangles(other);
    QTest::newRow("corners that meet on the grid") << withNearlyEqualCorners(sphere) << other;
    // Every vertex and triangle of B is one of A's.
    QTest::newRow("the same sphere") << sphere << sphere;
    QTest::newRow("the same sphere turned inside out") << sphere << MeshGenerators::insideOut(sphere);
    // Part of B is A's, and faces of the two cubes share planes, which are
    // cut and loaded again.
    QTest::newRow("sphere and a part of it") << sphere << TriangleList(sphere.begin(), sphere.begin() + long(sphere.size() / 3));
    QTest::newRow("cubes on one plane") << MeshGenerators::cube({0, 0, 0}, 10) << MeshGenerators::cube({5, 4, 0}, 10);
    QTest::newRow("cube and sphere") << MeshGenerators::cube({0, 0, 0}, 10) << MeshGenerators::sphere(6, 30, 30, QVector3D(10, 5, 5));
}

// The load on the thread pool must give the work data item by item as one
// thread does, and so the same result.
void TestTrisBoolOp::parallelLoadMatchesOneThread()
{
    QFETCH(TriangleList, first);
    QFETCH(TriangleList, second);
    auto a = makeModel(first);
    auto b = makeModel(second);
    BoolOpProbe one, pool;
    one.parallelFrom = std::numeric_limits<size_t>::max();
    pool.parallelFrom = 0;
    one.load(a.get(), b.get());
    pool.load(a.get(), b.get());
    QVERIFY(one.overlaps());
    QVERIFY(!one.triangles().empty());
    compareWorkData(one, pool);
    if (QTest::currentTestFailed())
        return;
    auto combined = [&](size_t parallelFrom) {
        auto x = makeModel(first);
        auto y = makeModel(second);
        TrisBoolOp op;
        op.parallelFrom = parallelFrom;
        (void)op.run(x.get(), y.get(), TrisBoolOp::Union);
        std::vector<QVector3D> corners;
        MeshChecks::forEachTriangle(x->_m_mesh, [&corners](const QVector3D* c) { corners.insert(corners.end(), c, c + 3); });
        return corners;
    };
    QVERIFY(combined(std::numeric_limits<size_t>::max()) == combined(0));
}

QTEST_MAIN(TestTrisBoolOp)
#include "tst_TrisBoolOp.moc"
