#include <QTest>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "core/ElementMesh.h"
#include "core/Vec3i.h"
#include "geometry/MeshSealReport.h"
#include "geometry/TrisBoolOpSeamRepair.h"

using Triangle = TrisBoolOpSeamRepair::Triangle;
using Triangles = std::vector<Triangle>;

namespace {

constexpr int cubeSide = 8;
constexpr int cellSide = 2;

// A cube of cubeSide on the grid, each face cut into squares of cellSide,
// two triangles each, wound outwards. Its top face is z = cubeSide.
struct GridCube
{
    std::vector<Vec3i> points;
    Triangles triangles;
    std::map<std::tuple<int, int, int>, int> index;

    int point(int x, int y, int z)
    {
        const auto [it, added] = index.emplace(std::make_tuple(x, y, z), int(points.size()));
        if (added)
            points.emplace_back(x, y, z);
        return it->second;
    }

    GridCube()
    {
        // Each face by the axis it faces, its side and two axes in it that
        // turn about the outward normal.
        for (int axis = 0; axis < 3; ++axis)
            for (int high = 0; high < 2; ++high) {
                const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                for (int i = 0; i < cubeSide; i += cellSide)
                    for (int j = 0; j < cubeSide; j += cellSide) {
                        auto at = [&](int du, int dv) {
                            int c[3];
                            c[axis] = high ? cubeSide : 0;
                            c[u] = i + du;
                            c[v] = j + dv;
                            return point(c[0], c[1], c[2]);
                        };
                        const int p00 = at(0, 0), p10 = at(cellSide, 0), p11 = at(cellSide, cellSide),
                                  p01 = at(0, cellSide);
                        if (high) {
                            triangles.push_back({p00, p10, p11});
                            triangles.push_back({p00, p11, p01});
                        } else {
                            triangles.push_back({p00, p11, p10});
                            triangles.push_back({p00, p01, p11});
                        }
                    }
            }
    }

    bool onTop(int p) const { return points[size_t(p)].z == cubeSide; }

    // The first triangle with every corner on the top face, within a cell
    // of its middle.
    size_t middleOfTop() const
    {
        for (size_t i = 0; i < triangles.size(); ++i)
            if (std::all_of(triangles[i].begin(), triangles[i].end(), [&](int p) {
                    const Vec3i& c = points[size_t(p)];
                    return c.z == cubeSide && std::abs(c.x - cubeSide / 2) <= cellSide &&
                           std::abs(c.y - cubeSide / 2) <= cellSide;
                }))
                return i;
        return 0;
    }

    // A triangle of a side face with a side on the top face's rim.
    size_t besideTheRim() const
    {
        for (size_t i = 0; i < triangles.size(); ++i) {
            const int top = int(std::count_if(triangles[i].begin(), triangles[i].end(),
                                              [&](int p) { return onTop(p); }));
            if (top == 2)
                return i;
        }
        return 0;
    }
};

// Six times the enclosed volume.
int64_t sixVolumes(const Triangles& triangles, const std::vector<Vec3i>& points)
{
    int64_t sum = 0;
    for (const Triangle& t : triangles) {
        const Vec3i& a = points[size_t(t[0])];
        const Vec3i& b = points[size_t(t[1])];
        const Vec3i& c = points[size_t(t[2])];
        sum += int64_t(a.x) * (int64_t(b.y) * c.z - int64_t(b.z) * c.y) -
               int64_t(a.y) * (int64_t(b.x) * c.z - int64_t(b.z) * c.x) +
               int64_t(a.z) * (int64_t(b.x) * c.y - int64_t(b.y) * c.x);
    }
    return sum;
}

std::set<std::pair<int, int>> directedSides(const Triangles& triangles)
{
    std::set<std::pair<int, int>> sides;
    for (const Triangle& t : triangles)
        for (int k = 0; k < 3; ++k)
            sides.emplace(t[size_t(k)], t[size_t((k + 1) % 3)]);
    return sides;
}

enum class Fault { none, turnedOver, missing, twice, foldedOntoASide };

void apply(Fault fault, size_t at, GridCube& cube)
{
    Triangle& t = cube.triangles[at];
    switch (fault) {
    case Fault::none:
        break;
    case Fault::turnedOver:
        std::swap(t[0], t[1]);
        break;
    case Fault::missing:
        cube.triangles.erase(cube.triangles.begin() + long(at));
        break;
    case Fault::twice:
        cube.triangles.push_back(t);
        break;
    case Fault::foldedOntoASide: {
        // Two triangles on one side and a point a unit off it, wound
        // against each other: they cover nothing, but the side has four.
        const Vec3i& a = cube.points[size_t(t[0])];
        const int tip = cube.point(a.x, a.y, a.z + 1);
        const Triangle copy = t;
        cube.triangles.push_back({copy[0], copy[1], tip});
        cube.triangles.push_back({copy[1], copy[0], tip});
        break;
    }
    }
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestTrisBoolOpSeamRepair : public QObject
{
    Q_OBJECT

private slots:
    void faultsCloseInPlace_data();
    void faultsCloseInPlace();
    void keptOpenBorderStaysAsItRuns_data();
    void keptOpenBorderStaysAsItRuns();
    void countsFaultsAsTheWeldedCheck_data();
    void countsFaultsAsTheWeldedCheck();
};

void TestTrisBoolOpSeamRepair::faultsCloseInPlace_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("closed") << Fault::none;
    QTest::newRow("a triangle turned over") << Fault::turnedOver;
    QTest::newRow("a triangle missing") << Fault::missing;
    QTest::newRow("a triangle twice") << Fault::twice;
    QTest::newRow("two triangles folded onto a side") << Fault::foldedOntoASide;
}

// A fault in the middle of a flat face is mended in that face: the cube
// comes out closed, wound outwards, with its volume, and the triangles
// away from the fault keep their order.
void TestTrisBoolOpSeamRepair::faultsCloseInPlace()
{
    QFETCH(Fault, fault);
    GridCube cube;
    const size_t at = cube.middleOfTop();
    apply(fault, at, cube);
    const Triangles before = cube.triangles;
    TrisBoolOpSeamRepair repair(cube.triangles, cube.points, [](int, int) { return false; });
    QCOMPARE(repair.faultySides().empty(), fault == Fault::none);
    QCOMPARE(repair.run(), size_t(0));
    QVERIFY(repair.faultySides().empty());
    QCOMPARE(repair.changed(), fault != Fault::none);
    QCOMPARE(sixVolumes(cube.triangles, cube.points), int64_t(6) * cubeSide * cubeSide * cubeSide);
    // The first triangles of the list lie on the face x = 0, far from the fault.
    QVERIFY(std::equal(before.begin(), before.begin() + 8, cube.triangles.begin()));
}

void TestTrisBoolOpSeamRepair::keptOpenBorderStaysAsItRuns_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("no fault") << Fault::none;
    QTest::newRow("a triangle on the rim turned over") << Fault::turnedOver;
}

// The cube without its top face: the rim is a border kept open, as where
// the loaded part of a mesh meets the rest of it. A fault beside the rim is
// mended without closing the rim, and the rim's sides run as they did, so
// they still meet the triangles beyond it.
void TestTrisBoolOpSeamRepair::keptOpenBorderStaysAsItRuns()
{
    QFETCH(Fault, fault);
    GridCube cube;
    cube.triangles.erase(std::remove_if(cube.triangles.begin(), cube.triangles.end(),
                                        [&](const Triangle& t) {
                                            return std::all_of(t.begin(), t.end(),
                                                               [&](int p) { return cube.onTop(p); });
                                        }),
                         cube.triangles.end());
    std::set<std::pair<int, int>> rim;
    for (const auto& side : directedSides(cube.triangles))
        if (cube.onTop(side.first) && cube.onTop(side.second))
            rim.insert(side);
    QCOMPARE(rim.size(), size_t(4 * cubeSide / cellSide));
    apply(fault, cube.besideTheRim(), cube);
    auto onRim = [&](int a, int b) { return cube.onTop(a) && cube.onTop(b); };
    TrisBoolOpSeamRepair repair(cube.triangles, cube.points, onRim);
    QCOMPARE(repair.run(), size_t(0));
    QVERIFY(repair.faultySides().empty());
    std::set<std::pair<int, int>> rimAfter;
    for (const auto& side : directedSides(cube.triangles))
        if (onRim(side.first, side.second))
            rimAfter.insert(side);
    QCOMPARE(rimAfter, rim);
}

void TestTrisBoolOpSeamRepair::countsFaultsAsTheWeldedCheck_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("expected");
    QTest::newRow("closed") << Fault::none << false << 0;
    QTest::newRow("a triangle turned over") << Fault::turnedOver << false << 3;
    QTest::newRow("a triangle missing") << Fault::missing << false << 3;
    QTest::newRow("a triangle twice") << Fault::twice << false << 3;
    // The kept-open rim counts as the check counts it: 16 open sides; the
    // triangle turned over beside it adds two misoriented ones.
    QTest::newRow("open, no fault") << Fault::none << true << 16;
    QTest::newRow("open, a triangle turned over") << Fault::turnedOver << true << 18;
}

// The repair weighs its rounds by the count the welded check of the result
// gives, kept-open border included, not by its own list of faulty sides.
void TestTrisBoolOpSeamRepair::countsFaultsAsTheWeldedCheck()
{
    QFETCH(Fault, fault);
    QFETCH(bool, open);
    QFETCH(int, expected);
    GridCube cube;
    if (open)
        cube.triangles.erase(std::remove_if(cube.triangles.begin(), cube.triangles.end(),
                                            [&](const Triangle& t) {
                                                return std::all_of(t.begin(), t.end(),
                                                                   [&](int p) { return cube.onTop(p); });
                                            }),
                             cube.triangles.end());
    apply(fault, open ? cube.besideTheRim() : cube.middleOfTop(), cube);
    ElementMesh mesh;
    auto at = [&](int p) { return QVector3D(cube.points[size_t(p)].x, cube.points[size_t(p)].y, cube.points[size_t(p)].z); };
    for (const Triangle& t : cube.triangles)
        mesh.addTriangle(at(t[0]), at(t[1]), at(t[2]));
    TrisBoolOpSeamRepair repair(cube.triangles, cube.points, [&](int a, int b) { return open && cube.onTop(a) && cube.onTop(b); });
    QCOMPARE(repair.weldedFaults(), MeshSealReport::of(&mesh).faults());
    QCOMPARE(repair.weldedFaults(), expected);
}

QTEST_MAIN(TestTrisBoolOpSeamRepair)
#include "tst_TrisBoolOpSeamRepair.moc"
