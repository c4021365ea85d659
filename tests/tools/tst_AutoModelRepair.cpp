#include <QMutexLocker>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "jobs/JobSequence.h"
#include "tools/ToolsProxy.h"
#include "tools/support/HoledScans.h"
#include "tools/support/PatchCrossings.h"
#include "tools/support/RepairTargets.h"
#include "tools/support/Scene.h"
#include "support/MeshChecks.h"
#include "support/MeshGenerators.h"
#include "view/WindowOpPara.h"

using MeshGenerators::TriangleList;

namespace {

TriangleList without(TriangleList t, std::vector<int> triangles)
{
    std::sort(triangles.rbegin(), triangles.rend());
    for (int i : triangles)
        t.erase(t.begin() + 3 * i, t.begin() + 3 * i + 3);
    return t;
}

TriangleList reversedAt(TriangleList t, int triangle)
{
    std::swap(t[size_t(3 * triangle)], t[size_t(3 * triangle + 2)]);
    return t;
}

using RepairTargets::addModel;
using RepairTargets::backupCount;

// Runs the operation and waits until its job is done and applied.
void repair(const QVector<Model*>& models)
{
    QVector<int> before;
    for (Model* m : models)
        before << backupCount(m);
    QSignalSpy applied(WindowOpPara::getInstance(), &WindowOpPara::updateRequestSig);
    ToolsProxy::getInstance()->doOperation("autoModelRepair", "", "");
    auto allDone = [&] {
        for (int i = 0; i < models.size(); ++i)
            if (backupCount(models[i]) != before[i] + 1)
                return false;
        return JobSequence::getInstance()->isIdle();
    };
    QTRY_VERIFY(allDone());
    QTRY_VERIFY(!applied.isEmpty());
}

bool closedAndOneWay(Model* m)
{
    const MeshChecks::EdgeReport r = MeshChecks::edgeReport(m->_m_mesh);
    return r.border == 0 && r.misoriented == 0;
}

// The sphere's top pole fan gone and closed flat across its first ring.
double sphereWithFlatTop(const TriangleList& sphere, int slices)
{
    ElementMesh closed;
    MeshGenerators::addTo(closed, without(sphere, [slices] {
                              std::vector<int> fan;
                              for (int j = 0; j < slices; ++j)
                                  fan.push_back(j);
                              return fan;
                          }()));
    QVector3D centre;
    for (int j = 0; j < slices; ++j)
        centre += sphere[size_t(3 * j + 1)];
    centre /= float(slices);
    for (int j = 0; j < slices; ++j)
        closed.addTriangle(centre, sphere[size_t(3 * j + 1)], sphere[size_t(3 * j + 2)]);
    return MeshChecks::signedVolume(closed);
}

using Edge = std::pair<MeshChecks::Point, MeshChecks::Point>;

// The edges (welded by equal coordinates, smaller end first) that more than
// two triangles share or two neighbours run the same way.
std::set<Edge> badEdges(ElementMesh& mesh)
{
    std::map<std::pair<MeshChecks::Point, MeshChecks::Point>, int> directed;
    MeshChecks::forEachTriangle(mesh, [&](const QVector3D* c) {
        for (int k = 0; k < 3; ++k)
            ++directed[{MeshChecks::pointOf(c[k]), MeshChecks::pointOf(c[(k + 1) % 3])}];
    });
    std::set<Edge> bad;
    for (const auto& [edge, forward] : directed) {
        const auto back = directed.find({edge.second, edge.first});
        const int reverse = back == directed.end() ? 0 : back->second;
        if (forward > 1 || forward + reverse > 2)
            bad.insert(edge.first < edge.second ? edge : Edge{edge.second, edge.first});
    }
    return bad;
}

// A round tube along x, open at both ends, whose skin is `strips` separate
// sheets facing out: between two neighbours a slit `gap` wide runs the
// tube's length. Each sheet has `rings` rings of corners along x.
TriangleList slitTube(int strips, float gap, int rings)
{
    const float radius = 5.0f, length = 20.0f;
    const int perStrip = 4;
    const float strip = 2.0f * float(M_PI) / float(strips);
    const float gapAngle = gap / radius;
    auto at = [&](float angle, int ring) {
        return QVector3D(length * float(ring) / float(rings - 1), radius * std::cos(angle), radius * std::sin(angle));
    };
    TriangleList t;
    for (int s = 0; s < strips; ++s)
        for (int i = 0; i < perStrip; ++i) {
            const float from = float(s) * strip + gapAngle / 2;
            const float step = (strip - gapAngle) / float(perStrip);
            // Each corner's angle from its own index, so that neighbours share it exactly.
            const float a = from + float(i) * step, b = from + float(i + 1) * step;
            for (int r = 0; r + 1 < rings; ++r)
                t.insert(t.end(), {at(a, r), at(b, r), at(b, r + 1), at(a, r), at(b, r + 1), at(a, r + 1)});
        }
    return t;
}

// The tube as one closed prism: its cross-section's polygon times its length.
double slitTubeVolume(int strips)
{
    const int corners = 4 * strips;
    return 0.5 * corners * 25.0 * std::sin(2.0 * M_PI / corners) * 20.0;
}

// A closed tetrahedron facing out, on base a b c (counter-clockwise seen
// from the apex's side) and its apex.
TriangleList tetrahedron(const QVector3D& a, const QVector3D& b, const QVector3D& c, const QVector3D& apex)
{
    return {a, c, b, a, b, apex, b, c, apex, c, a, apex};
}

// A prism on a rhombus, open at the top, whose rim rises at the ends of the
// rhombus's short diagonal; a small closed tetrahedron stands in the opening
// just under the ridge that a cap along that diagonal makes, clear of the
// valley that the long diagonal makes.
TriangleList ridgedBoxWithAPeakInItsOpening()
{
    const QVector3D top[4] = {{-2, 0, 11}, {0, -5, 10}, {2, 0, 11}, {0, 5, 10}};
    TriangleList t;
    for (int i = 0; i < 4; ++i) {
        const QVector3D p1 = top[i], q1 = top[(i + 1) % 4];
        const QVector3D p0(p1.x(), p1.y(), 0), q0(q1.x(), q1.y(), 0);
        t.insert(t.end(), {p0, q0, q1, p0, q1, p1});
    }
    auto floor = [&](int i) { return QVector3D(top[i].x(), top[i].y(), 0); };
    t.insert(t.end(), {floor(0), floor(3), floor(2), floor(0), floor(2), floor(1)});
    return MeshGenerators::joined(t, tetrahedron({-0.3f, -0.3f, 10.3f}, {0.3f, -0.3f, 10.3f}, {0, 0.3f, 10.3f}, {0, 0, 11.3f}));
}

// The tube of four strips with slits a millimetre wide, and a small closed
// tetrahedron standing across the slit at the top halfway along its first
// ring: a flat bridge across that part of the slit would run through it.
TriangleList slitTubeWithABodyInTheSlit()
{
    return MeshGenerators::joined(slitTube(4, 1.0f, 3),
                                  tetrahedron({4.85f, -0.15f, 4.8f}, {5.15f, -0.15f, 4.8f}, {5, 0.15f, 4.8f}, {5, 0, 5.2f}));
}

// A small closed tetrahedron of the given height standing on z = 9.5 near
// the middle of the 10 mm cube: one taller than 0.5 pokes through the cube's
// top face.
TriangleList tetrahedronInTheCube(float height)
{
    return tetrahedron({4.7f, 5.2f, 9.5f}, {5.3f, 5.2f, 9.5f}, {5, 5.8f, 9.5f}, {5, 5.5f, 9.5f + height});
}

// A small closed tetrahedron through the 10 mm cube's front wall, its base
// centred at x and z. Both triangles of the wall reach up to the cube's top
// edge; the one above the wall's diagonal (z > x) runs along it.
TriangleList tetrahedronThroughTheFrontWall(float x, float z)
{
    return tetrahedron({x + 0.5f, 0.5f, z}, {x - 0.5f, 0.5f, z}, {x, 0.5f, z + 1}, {x, -0.5f, z + 0.5f});
}

// No patch or bridge triangle passes through another part of the body,
// but on holes where the skin along the rim already does (Wuson's toe
// strips overlapping like scales, the spider's legs, the human's eyes): a
// patch carrying such a skin on cannot stay clear of the body. With
// `clearOfAllButTheSkin`, the patches on those holes pass through nothing
// that skin does not.
void expectNoPatchThroughTheBody(const TriangleList& before, Model* model, bool clearOfAllButTheSkin = false)
{
    const PatchCrossings::HoleCrossings h =
        PatchCrossings::crossingsByHole(before, HoledScans::trianglesOf(model->_m_mesh));
    const QString report = QStringLiteral("%1 holes, %2 left out where the skin runs through the body already; "
                                          "%3 added triangles through the body, %4 of them on the other holes, "
                                          "%5 on the left-out ones through what their skin is clear of; "
                                          "%6 through other added triangles")
                               .arg(h.holes).arg(h.holesLeftOut).arg(h.crossing).arg(h.crossingWhereClear)
                               .arg(h.addedWhereLeftOut).arg(h.throughOtherPatches);
    qInfo("%s", qPrintable(report));
    QVERIFY2(h.crossingWhereClear == 0, qPrintable(report));
    if (clearOfAllButTheSkin)
        QVERIFY2(h.addedWhereLeftOut == 0, qPrintable(report));
}

} // namespace

class TestAutoModelRepair : public QObject
{
    Q_OBJECT
private slots:
    void init() { scene::clear(); }
    void boxHolesAreClosedFacingOut_data();
    void boxHolesAreClosedFacingOut();
    void sphereWithHolesIsClosed();
    void scanHolesAreClosed_data();
    void scanHolesAreClosed();
    void storedScansGainNoBadEdge_data();
    void storedScansGainNoBadEdge();
    void slitSkinIsJoinedIntoOneSolid_data();
    void slitSkinIsJoinedIntoOneSolid();
    void patchFollowsTheReversedBorder();
    void patchStaysClearOfABodyAtTheHole_data();
    void patchStaysClearOfABodyAtTheHole();
    void crossingCheckLeavesOutOnlyHolesWhoseSkinCrosses_data();
    void crossingCheckLeavesOutOnlyHolesWhoseSkinCrosses();
    void closedMeshIsLeftAsItIs();
    void repairedMeshNeedsNoSecondRepair();
    void nonManifoldEdgeIsNoHole();
    void undoTakesTheRepairBack();
    void progressRisesForSeveralModels();
    void nothingSelectedDoesNothing();
};

void TestAutoModelRepair::boxHolesAreClosedFacingOut_data()
{
    // Cube triangles: 0, 1 bottom; 2, 3 top; then front, right, back, left.
    QTest::addColumn<std::vector<int>>("removed");
    QTest::addColumn<int>("reversed");
    QTest::newRow("top face") << std::vector<int>{2, 3} << -1;
    QTest::newRow("bottom face") << std::vector<int>{0, 1} << -1;
    // The normals around it cancel out and none of them points across it.
    QTest::newRow("side face") << std::vector<int>{6, 7} << -1;
    QTest::newRow("one triangle") << std::vector<int>{5} << -1;
    QTest::newRow("two holes") << std::vector<int>{0, 2} << -1;
    QTest::newRow("top face, a side along it reversed") << std::vector<int>{2, 3} << 7;
    QTest::newRow("closed, one triangle reversed") << std::vector<int>{} << 7;
}

void TestAutoModelRepair::boxHolesAreClosedFacingOut()
{
    QFETCH(std::vector<int>, removed);
    QFETCH(int, reversed);
    TriangleList cube = MeshGenerators::cube({-5, -5, -5}, 10);
    if (reversed >= 0)
        cube = reversedAt(cube, reversed);
    Model* box = addModel(without(cube, removed));
    repair({box});
    QVERIFY(closedAndOneWay(box));
    QVERIFY(std::fabs(scene::volumeOf(box) - 1000.0) < 1e-3);
    QCOMPARE(MeshChecks::liveTriangles(box->_m_mesh), 12);
}

void TestAutoModelRepair::sphereWithHolesIsClosed()
{
    const int slices = 16;
    const TriangleList sphere = MeshGenerators::sphere(5, 10, slices);
    std::vector<int> removed;
    for (int j = 0; j < slices; ++j)
        removed.push_back(j); // the top pole's fan
    removed.push_back(100);
    removed.push_back(141); // two lone triangles elsewhere
    Model* model = addModel(without(sphere, removed));
    QVERIFY(MeshChecks::edgeReport(model->_m_mesh).border > 0);
    repair({model});
    QVERIFY(closedAndOneWay(model));
    QVERIFY(std::fabs(scene::volumeOf(model) - sphereWithFlatTop(sphere, slices)) < 1e-3);
}

void TestAutoModelRepair::scanHolesAreClosed_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("cut");
    QTest::addColumn<float>("size");
    QTest::addColumn<float>("level");
    // Whether the patches on holes whose skin runs through the body already
    // pass through nothing else: elsewhere the rim runs into and out of
    // another wall, which every patch on it must then cut.
    QTest::addColumn<bool>("clearOfAllButTheSkin");
    enum { asStored, round, band, many };
    QTest::newRow("sphere with its hole") << "STL/sphereWithHole.stl" << int(asStored) << 0.0f << 0.0f << true;
    QTest::newRow("wuson, round holes") << "STL/Wuson.stl" << int(round) << 0.06f << 4.0f << false;
    QTest::newRow("wuson, wrapped band") << "STL/Wuson.stl" << int(band) << 0.08f << 0.5f << false;
    QTest::newRow("wuson, many small holes") << "STL/Wuson.stl" << int(many) << 0.012f << 106.0f << false;
    QTest::newRow("wuson ply, wrapped band") << "PLY/Wuson.ply" << int(band) << 0.12f << 0.3f << false;
    QTest::newRow("wuson obj, round holes") << "OBJ/WusonOBJ.obj" << int(round) << 0.1f << 2.0f << false;
    QTest::newRow("spider, round holes") << "STL/Spider_binary.stl" << int(round) << 0.05f << 5.0f << true;
    QTest::newRow("spider, wrapped band") << "STL/Spider_binary.stl" << int(band) << 0.1f << 0.6f << false;
    QTest::newRow("spider, many small holes") << "STL/Spider_binary.stl" << int(many) << 0.01f << 60.0f << false;
}

// Patches taken out of scans, curved, folded and many: after the repair
// every hole is closed (open edges that enclose nothing, running out at a
// non-manifold edge of the scan itself, stay), and no edge is non-manifold or misoriented that was
// not so before; the patches join what they close, so no shell is added.
void TestAutoModelRepair::scanHolesAreClosed()
{
    QFETCH(QString, file);
    QFETCH(int, cut);
    QFETCH(float, size);
    QFETCH(float, level);
    QFETCH(bool, clearOfAllButTheSkin);
    const TriangleList scan = HoledScans::load(file);
    if (scan.empty())
        QSKIP("the assimp test models are not installed");
    TriangleList holed = scan;
    if (cut == 1 || cut == 3)
        holed = HoledScans::roundHoles(scan, int(level), size);
    else if (cut == 2)
        holed = HoledScans::wrappedBand(scan, level, size);
    Model* model = addModel(holed);
    const MeshChecks::EdgeReport before = MeshChecks::edgeReport(model->_m_mesh);
    QVERIFY(before.border > 0);
    repair({model});
    const MeshChecks::EdgeReport after = MeshChecks::edgeReport(model->_m_mesh);
    const QString report = QStringLiteral("open %1 -> %2, non-manifold %3 -> %4, misoriented %5 -> %6, shells %7 -> %8")
                               .arg(before.border).arg(after.border).arg(before.nonManifold).arg(after.nonManifold)
                               .arg(before.misoriented).arg(after.misoriented).arg(before.shells).arg(after.shells);
    QVERIFY2(after.border == HoledScans::openEdgesClosingNothing(holed), qPrintable(report));
    QVERIFY2(after.nonManifold <= before.nonManifold, qPrintable(report));
    QVERIFY2(after.misoriented <= before.misoriented, qPrintable(report));
    QVERIFY2(after.shells <= before.shells, qPrintable(report));
    expectNoPatchThroughTheBody(holed, model, clearOfAllButTheSkin);
}

void TestAutoModelRepair::storedScansGainNoBadEdge_data()
{
    QTest::addColumn<int>("scan");
    const std::vector<ScannedMeshes::Scan> scans = ScannedMeshes::allScans();
    for (size_t i = 0; i < scans.size(); ++i)
        QTest::newRow(scans[i].name) << int(i);
}

// The scans as they are stored, with their own holes, folds and
// non-manifold edges: every hole is closed, and no edge is non-manifold or
// misoriented after the repair that was sound before it.
void TestAutoModelRepair::storedScansGainNoBadEdge()
{
    QFETCH(int, scan);
    const TriangleList triangles = ScannedMeshes::load(ScannedMeshes::allScans()[size_t(scan)], 50.0f);
    if (triangles.empty())
        QSKIP("the assimp test models or assimp's command-line tool are not installed");
    Model* model = addModel(triangles);
    const std::set<Edge> before = badEdges(model->_m_mesh);
    repair({model});
    QCOMPARE(MeshChecks::edgeReport(model->_m_mesh).border, HoledScans::openEdgesClosingNothing(triangles));
    const std::set<Edge> after = badEdges(model->_m_mesh);
    std::vector<Edge> gained;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(gained));
    QVERIFY2(gained.empty(), qPrintable(QStringLiteral("%1 bad edges before, %2 after, %3 of them new")
                                            .arg(before.size())
                                            .arg(after.size())
                                            .arg(gained.size())));
    expectNoPatchThroughTheBody(triangles, model);
}

void TestAutoModelRepair::slitSkinIsJoinedIntoOneSolid_data()
{
    QTest::addColumn<int>("strips");
    QTest::addColumn<float>("gap");
    QTest::addColumn<int>("rings");
    QTest::newRow("two halves, hairline slits") << 2 << 0.01f << 2;
    QTest::newRow("four strips, hairline slits") << 4 << 0.01f << 2;
    QTest::newRow("four strips, slits of several edges") << 4 << 0.01f << 4;
    QTest::newRow("four strips, slits a tenth of a millimetre wide") << 4 << 0.1f << 3;
}

// A skin cut into strips, every strip open all round: the slits between the
// strips are bridged and the ends closed, so the tube becomes one closed
// solid of the volume it encloses, rather than every strip getting a lid of
// its own (a shell of no thickness per strip).
void TestAutoModelRepair::slitSkinIsJoinedIntoOneSolid()
{
    QFETCH(int, strips);
    QFETCH(float, gap);
    QFETCH(int, rings);
    const TriangleList tube = slitTube(strips, gap, rings);
    Model* model = addModel(tube);
    QCOMPARE(MeshChecks::edgeReport(model->_m_mesh).shells, strips);
    repair({model});
    const MeshChecks::EdgeReport after = MeshChecks::edgeReport(model->_m_mesh);
    QVERIFY(after.closedAndOriented());
    QCOMPARE(after.shells, 1);
    QCOMPARE(PatchCrossings::addedTrianglesCrossingTheMesh(tube, HoledScans::trianglesOf(model->_m_mesh)), 0);
    const double expected = slitTubeVolume(strips);
    const double volume = scene::volumeOf(model);
    QVERIFY2(std::fabs(volume - expected) < 0.02 * expected, qPrintable(QString::number(volume)));
}

void TestAutoModelRepair::patchFollowsTheReversedBorder()
{
    // Most of the sphere faces inwards: the minority facing out is turned,
    // and the patch over the hole must then face in with the rest.
    const TriangleList inside = [] {
        TriangleList s = MeshGenerators::sphere(5, 8, 12);
        for (size_t i = 0; i + 2 < s.size(); i += 3)
            std::swap(s[i], s[i + 2]);
        return s;
    }();
    Model* model = addModel(reversedAt(without(inside, {30}), 31));
    repair({model});
    QVERIFY(closedAndOneWay(model));
    QVERIFY(scene::volumeOf(model) < 0);
    ElementMesh closed;
    MeshGenerators::addTo(closed, inside);
    QVERIFY(std::fabs(scene::volumeOf(model) - MeshChecks::signedVolume(closed)) < 1e-3);
}

void TestAutoModelRepair::patchStaysClearOfABodyAtTheHole_data()
{
    QTest::addColumn<TriangleList>("holed");
    QTest::addColumn<int>("shells");
    // The flat cap of the opening would run through the tetrahedron; the
    // other diagonal stays clear of it.
    QTest::newRow("ridged rim, a peak under the flat cap") << ridgedBoxWithAPeakInItsOpening() << 2;
    // Both ways of cutting the square run through the tip: the patch is bent
    // up over it as a roof.
    const TriangleList cube = MeshGenerators::joined(without(MeshGenerators::cube({0, 0, 0}, 10), {2, 3}),
                                                     tetrahedronInTheCube(0.8f));
    QTest::newRow("square rim, a tip through every cut") << cube << 2;
    // The wall along the rim has a body through it already, well below the
    // opening: the patch still keeps clear of the tip.
    QTest::newRow("square rim, a wall along it pierced, a tip through every cut")
        << MeshGenerators::joined(cube, tetrahedronThroughTheFrontWall(2.5f, 6)) << 3;
    // The bridge across that part of the slit is bent off the body.
    QTest::newRow("slit, a body in the gap") << slitTubeWithABodyInTheSlit() << 2;
}

// A small closed body stands in the opening: the patch closes the hole
// without passing through it, and every body stays a shell of its own.
void TestAutoModelRepair::patchStaysClearOfABodyAtTheHole()
{
    QFETCH(TriangleList, holed);
    QFETCH(int, shells);
    Model* model = addModel(holed);
    repair({model});
    const MeshChecks::EdgeReport after = MeshChecks::edgeReport(model->_m_mesh);
    QVERIFY(after.closedAndOriented());
    QCOMPARE(after.shells, shells);
    QCOMPARE(PatchCrossings::addedTrianglesCrossingTheMesh(holed, HoledScans::trianglesOf(model->_m_mesh)), 0);
}

void TestAutoModelRepair::crossingCheckLeavesOutOnlyHolesWhoseSkinCrosses_data()
{
    QTest::addColumn<bool>("wallPierced");
    QTest::newRow("the skin round the hole clear") << false;
    QTest::newRow("a wall along the rim pierced") << true;
}

// The check the scans are held to: a flat cap over the cube's opening runs
// through the tip standing in it, and counts unless a wall along the rim
// already has a body running through it.
void TestAutoModelRepair::crossingCheckLeavesOutOnlyHolesWhoseSkinCrosses()
{
    QFETCH(bool, wallPierced);
    const TriangleList cube = MeshGenerators::cube({0, 0, 0}, 10);
    TriangleList holed = MeshGenerators::joined(without(cube, {2, 3}), tetrahedronInTheCube(0.8f));
    if (wallPierced)
        holed = MeshGenerators::joined(holed, tetrahedronThroughTheFrontWall(5.5f, 2));
    const TriangleList capped = MeshGenerators::joined(holed, TriangleList(cube.begin() + 6, cube.begin() + 12));
    const PatchCrossings::HoleCrossings h = PatchCrossings::crossingsByHole(holed, capped);
    QCOMPARE(h.holes, 1);
    QCOMPARE(h.holesLeftOut, wallPierced ? 1 : 0);
    QVERIFY(h.crossing > 0);
    QCOMPARE(h.crossingWhereClear, wallPierced ? 0 : h.crossing);
}

void TestAutoModelRepair::closedMeshIsLeftAsItIs()
{
    Model* box = addModel(MeshGenerators::cube({-5, -5, -5}, 10));
    repair({box});
    QCOMPARE(MeshChecks::liveTriangles(box->_m_mesh), 12);
    QCOMPARE(int(box->_m_mesh.triangleCount()), 12);
}

void TestAutoModelRepair::repairedMeshNeedsNoSecondRepair()
{
    // The first run leaves the reversed triangle's old slot behind, removed.
    Model* box = addModel(without(reversedAt(MeshGenerators::cube({-5, -5, -5}, 10), 7), {2, 3}));
    repair({box});
    repair({box});
    QVERIFY(closedAndOneWay(box));
    QVERIFY(std::fabs(scene::volumeOf(box) - 1000.0) < 1e-3);
    QCOMPARE(MeshChecks::liveTriangles(box->_m_mesh), 12);
}

void TestAutoModelRepair::nonManifoldEdgeIsNoHole()
{
    // A fin on an edge of a closed box: the shared edge carries three
    // triangles and the fin's own two edges are open, but enclose nothing.
    TriangleList mesh = MeshGenerators::cube({0, 0, 0}, 10);
    mesh.insert(mesh.end(), {{0, 0, 10}, {10, 0, 10}, {5, -5, 15}});
    Model* box = addModel(mesh);
    repair({box});
    QCOMPARE(MeshChecks::liveTriangles(box->_m_mesh), 13);
    QCOMPARE(MeshChecks::edgeReport(box->_m_mesh).border, 2);
}

void TestAutoModelRepair::undoTakesTheRepairBack()
{
    Model* box = addModel(without(MeshGenerators::cube({-5, -5, -5}, 10), {2, 3}));
    repair({box});
    QVERIFY(closedAndOneWay(box));
    ToolsProxy::getInstance()->undoOperation();
    QCOMPARE(MeshChecks::liveTriangles(box->_m_mesh), 10);
    QVERIFY(MeshChecks::edgeReport(box->_m_mesh).border > 0);
    QVERIFY(box->_m_autoRepairBackups.isEmpty());
    QSignalSpy applied(WindowOpPara::getInstance(), &WindowOpPara::updateRequestSig);
    ToolsProxy::getInstance()->redoOperation();
    QTRY_VERIFY(backupCount(box) == 1 && JobSequence::getInstance()->isIdle());
    QTRY_VERIFY(!applied.isEmpty());
    QVERIFY(closedAndOneWay(box));
    QVERIFY(std::fabs(scene::volumeOf(box) - 1000.0) < 1e-3);
}

void TestAutoModelRepair::progressRisesForSeveralModels()
{
    QVector<Model*> models;
    for (int i = 0; i < 3; ++i)
        models << addModel(without(MeshGenerators::cube({20.0f * i, 0, 0}, 10), {2, 3}));
    WindowOpPara* view = WindowOpPara::getInstance();
    QVector<float> seen;
    auto connection = connect(view, &WindowOpPara::progressVal_Notify,
                              [&] { seen << view->progressVal; });
    repair(models);
    disconnect(connection);
    for (Model* m : models)
        QVERIFY(closedAndOneWay(m));
    // The line is reset to 0 once the job is applied.
    QVERIFY(seen.size() >= 3);
    QCOMPARE(seen.last(), 0.0f);
    seen.removeLast();
    QCOMPARE(seen.first(), 0.2f);
    QCOMPARE(seen.last(), 1.0f);
    for (int i = 1; i < seen.size(); ++i)
        QVERIFY2(seen[i] > seen[i - 1], qPrintable(QString::number(i)));
}

void TestAutoModelRepair::nothingSelectedDoesNothing()
{
    Model* box = addModel(without(MeshGenerators::cube({-5, -5, -5}, 10), {2, 3}));
    box->_m_selected = false;
    Model* hidden = addModel(without(MeshGenerators::cube({20, 0, 0}, 10), {2, 3}));
    hidden->_m_visible = false;
    const int cursor = ToolsProxy::getInstance()->historyCursor();
    ToolsProxy::getInstance()->doOperation("autoModelRepair", "", "");
    QCOMPARE(ToolsProxy::getInstance()->historyCursor(), cursor);
    QVERIFY(JobSequence::getInstance()->isIdle());
    QCOMPARE(MeshChecks::liveTriangles(box->_m_mesh), 10);
}

QTEST_GUILESS_MAIN(TestAutoModelRepair)
#include "tst_AutoModelRepair.moc"
