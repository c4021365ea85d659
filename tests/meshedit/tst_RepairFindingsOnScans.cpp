// The repair check on real scans and on scans damaged the ways scans come
// damaged: its findings agree with a count made here independently (corners
// joined only where equal, as the automatic repair joins them), and a
// second check of the same mesh finds the same groups.

#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "common/ScanDamage.h"
#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "geometry/ModelStruct.h"
#include "meshedit/ModelRepairStructure.h"
#include "meshedit/RepairFindings.h"
#include "meshedit/support/EditScene.h"
#include "tools/support/OpenEdgeLoops.h"

using editscene::TriangleList;

// Named: the test programs build their files together.
namespace scanrepair {

struct Count
{
    int duplicates = 0;
    int badEdges = 0;
    int groups = 0;
    int holes = 0;
};

// Triangles with two equal vertices are left out, and a triangle on the same
// three vertices as an earlier one is a duplicate; an edge is bad unless
// exactly two of the other triangles hold it, and bad edges that meet at a
// vertex form one group. Holes count every triangle, copies too.
Count countIndependently(const TriangleList& t)
{
    Count c;
    OpenEdgeLoops::Corners corners;
    std::set<std::array<int, 3>> seen;
    std::map<std::pair<int, int>, int> use;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        std::array<int, 3> v{corners.indexOf(t[i]), corners.indexOf(t[i + 1]), corners.indexOf(t[i + 2])};
        if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0])
            continue;
        std::array<int, 3> key = v;
        std::sort(key.begin(), key.end());
        if (!seen.insert(key).second) {
            ++c.duplicates;
            continue;
        }
        for (int k = 0; k < 3; ++k)
            ++use[std::minmax(v[size_t(k)], v[size_t((k + 1) % 3)])];
    }
    std::map<int, int> parent;
    const auto root = [&parent](int p) {
        while (parent[p] != p)
            p = parent[p];
        return p;
    };
    for (const auto& e : use)
        if (e.second != 2) {
            ++c.badEdges;
            for (int p : {e.first.first, e.first.second})
                parent.emplace(p, p);
            parent[root(e.first.first)] = root(e.first.second);
        }
    std::set<int> groups;
    for (const auto& e : use)
        if (e.second != 2)
            groups.insert(root(e.first.first));
    c.groups = int(groups.size());
    c.holes = OpenEdgeLoops::of(t);
    return c;
}

// The triangles whose centroid lies within `radius` of one of the points
// left out: a hole punched at each point.
TriangleList punched(const TriangleList& t, const std::vector<QVector3D>& at, float radius)
{
    TriangleList out;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const QVector3D centroid = (t[i] + t[i + 1] + t[i + 2]) / 3.0f;
        const bool hit = std::any_of(at.begin(), at.end(),
                                     [&](const QVector3D& p) { return (centroid - p).length() < radius; });
        if (!hit)
            out.insert(out.end(), {t[i], t[i + 1], t[i + 2]});
    }
    return out;
}

// Corners of the mesh's box, the places the holes are punched near.
QVector3D extreme(const TriangleList& t, int axis, bool highest)
{
    QVector3D best = t.front();
    for (const QVector3D& p : t)
        if (highest ? p[axis] > best[axis] : p[axis] < best[axis])
            best = p;
    return best;
}

enum class Damage { none, twoHoles, duplicates, flippedPatch, slivers, overlappingCopy, baseCut, pinchedRims, collapsedOnRims };

TriangleList damaged(TriangleList t, Damage how)
{
    switch (how) {
    case Damage::none:
        break;
    case Damage::twoHoles:
        t = punched(t, {extreme(t, 2, true), extreme(t, 0, false)}, 1.5f);
        break;
    case Damage::duplicates:
        // A copy as it stands and a copy turned inside out.
        t.insert(t.end(), {t[0], t[1], t[2], t[5], t[4], t[3]});
        break;
    case Damage::flippedPatch:
        for (size_t i = 0; i + 2 < t.size(); i += 3)
            if ((t[i] - extreme(t, 1, true)).length() < 3.0f)
                std::swap(t[i + 1], t[i + 2]);
        break;
    case Damage::slivers:
        // A triangle of no area on an edge (a third face there) and one on a
        // single corner (two equal corners: left out).
        t.insert(t.end(), {t[0], t[1], (t[0] + t[1]) / 2.0f, t[3], t[3], t[4]});
        break;
    case Damage::baseCut:
        t = ScanDamage::withoutBase(t, 0.1f);
        break;
    case Damage::pinchedRims:
        // Each rim passes a corner twice: one hole for the check.
        t = ScanDamage::pinchedHoles(t, 5);
        break;
    case Damage::collapsedOnRims:
        t = ScanDamage::withFlatTrianglesOnRims(ScanDamage::withoutBase(t, 0.1f), true);
        break;
    case Damage::overlappingCopy: {
        const TriangleList copy = t;
        for (QVector3D p : copy)
            t.push_back(p + QVector3D(3, 0, 0));
        break;
    }
    }
    return t;
}

} // namespace scanrepair

using scanrepair::Damage;
Q_DECLARE_METATYPE(Damage)

class TestRepairFindingsOnScans : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { editscene::clear(); }
    void findingsAgreeWithACount_data();
    void findingsAgreeWithACount();
};

void TestRepairFindingsOnScans::findingsAgreeWithACount_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<Damage>("damage");
    // The groups of bad edges on the closed pebble; -1: only as counted.
    QTest::addColumn<int>("groups");
    for (const char* scan : {"pebble", "wuson", "spider", "3ds max export", "sphere with hole"})
        QTest::addRow("%s", scan) << QString(scan) << Damage::none << (scan == QString("pebble") ? 0 : -1);
    const std::tuple<const char*, Damage, int> damages[] = {{"two holes", Damage::twoHoles, 2},
                                                            {"duplicates", Damage::duplicates, 0},
                                                            {"flipped patch", Damage::flippedPatch, 0},
                                                            {"slivers", Damage::slivers, 1},
                                                            {"overlapping copy", Damage::overlappingCopy, 0},
                                                            {"base cut off", Damage::baseCut, 1},
                                                            {"rims passing a corner twice", Damage::pinchedRims, 5},
                                                            {"collapsed triangles on the cut base's rim",
                                                             Damage::collapsedOnRims, 1}};
    for (const auto& d : damages) {
        QTest::addRow("pebble, %s", std::get<0>(d)) << QString("pebble") << std::get<1>(d) << std::get<2>(d);
        QTest::addRow("wuson, %s", std::get<0>(d)) << QString("wuson") << std::get<1>(d) << -1;
    }
}

void TestRepairFindingsOnScans::findingsAgreeWithACount()
{
    QFETCH(QString, scan);
    QFETCH(Damage, damage);
    QFETCH(int, groups);
    using namespace scanrepair;
    const TriangleList triangles = damaged(ScannedMeshes::load(*editscene::scanNamed(qPrintable(scan)), 30), damage);
    const Count expected = countIndependently(triangles);
    if (groups >= 0)
        QCOMPARE(expected.groups, groups);
    Model* model = editscene::addModel(triangles);

    std::vector<std::vector<uint64_t>> firstGroups;
    for (int run = 0; run < 2; ++run) {
        const std::unique_ptr<ModelStruct> structure = ModelRepairStructure::of(model);
        RepairFindings found;
        found.inspect(*structure);
        const int duplicates = int(std::count(found.triangleStatus.begin(), found.triangleStatus.end(),
                                              uint8_t(RepairFindings::Duplicate)));
        QCOMPARE(duplicates, expected.duplicates);
        QCOMPARE(found.surfaceItems.size(), expected.duplicates > 0 ? 1 : 0);
        int badEdges = 0;
        for (const auto& group : found.badEdgeGroups)
            badEdges += int(group.size());
        QCOMPARE(badEdges, expected.badEdges);
        QCOMPARE(int(found.badEdgeGroups.size()), expected.groups);
        QCOMPARE(found.edgeItems.size(), expected.groups);
        QCOMPARE(int(found.holeEdgeGroups.size()), expected.holes);
        QCOMPARE(found.holeItems.size(), expected.holes);
        std::vector<std::vector<uint64_t>> sorted = found.badEdgeGroups;
        for (auto& g : sorted)
            std::sort(g.begin(), g.end());
        if (run == 0)
            firstGroups = sorted;
        else
            QVERIFY(sorted == firstGroups);
    }
}

QTEST_MAIN(TestRepairFindingsOnScans)
#include "tst_RepairFindingsOnScans.moc"
