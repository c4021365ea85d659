// The automatic repair on scans damaged the ways files come to users: a
// cut-off base, many small holes, rims that pass a corner twice, flipped
// patches, copies of triangles and of the whole body, triangles without
// area along the rims, a stray triangle, two bodies meeting at a corner, a
// model of a hundredth of a millimetre and one of five metres. After the
// repair every edge has two triangles that run it opposite ways (but for
// edges the damage itself made non-manifold), the body holds its volume and
// the count the user is told matches the holes counted here; a second
// repair changes nothing, undo gives the damaged mesh back exactly, redo the
// same repair, and one pool thread the same bytes.

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>

#include "common/PoolThreads.h"
#include "common/ScanDamage.h"
#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "geometry/MeshSealReport.h"
#include "jobs/JobSequence.h"
#include "tools/ToolsProxy.h"
#include "tools/support/HoledScans.h"
#include "tools/support/RepairTargets.h"
#include "tools/support/Scene.h"
#include "support/MeshChecks.h"
#include "support/MeshGenerators.h"
#include "view/WindowOpPara.h"

using MeshGenerators::TriangleList;

namespace damagedrepair {

using ScanDamage::pinchedHoles;
using ScanDamage::withFlatTrianglesOnRims;
using ScanDamage::withoutBase;

// A selected model of these triangles, settled as a loaded model is.
Model* addModel(const TriangleList& triangles)
{
    Model* model = RepairTargets::addModel(triangles);
    model->finishMeshUpdate(false, true);
    return model;
}

using RepairTargets::backupCount;

// Waits for a repair run (started by `start`) to be applied and to have
// told its outcome; returns what it told.
template <typename Start>
QString runToItsEnd(Model* model, int backupsAfter, Start start)
{
    WindowOpPara* view = WindowOpPara::getInstance();
    QSignalSpy applied(view, &WindowOpPara::updateRequestSig);
    QStringList said;
    const auto listening =
        QObject::connect(view, &WindowOpPara::progressText_Notify, [&] { said << view->getProgressText(); });
    start();
    const bool done = QTest::qWaitFor([&] {
        return backupCount(model) == backupsAfter && JobSequence::getInstance()->isIdle() && !applied.isEmpty()
               && !said.filter(QStringLiteral("close")).isEmpty();
    });
    QObject::disconnect(listening);
    return done ? said.filter(QStringLiteral("close")).last() : QStringLiteral("(the run did not end)");
}

QString repair(Model* model)
{
    return runToItsEnd(model, backupCount(model) + 1,
                       [] { ToolsProxy::getInstance()->doOperation("autoModelRepair", "", ""); });
}

TriangleList live(Model* m)
{
    TriangleList t;
    MeshChecks::forEachTriangle(m->_m_mesh, [&](const QVector3D* c) { t.insert(t.end(), {c[0], c[1], c[2]}); });
    return t;
}

using Corners = std::array<MeshChecks::Point, 3>;

// One triangle, started at its least corner so that its turn is kept.
Corners cornersOf(const QVector3D* c)
{
    int lead = 0;
    for (int k = 1; k < 3; ++k)
        if (MeshChecks::pointOf(c[k]) < MeshChecks::pointOf(c[lead]))
            lead = k;
    return {MeshChecks::pointOf(c[lead]), MeshChecks::pointOf(c[(lead + 1) % 3]),
            MeshChecks::pointOf(c[(lead + 2) % 3])};
}

// The triangles, whatever slots of the mesh they stand in.
std::multiset<Corners> asSet(const TriangleList& t)
{
    std::multiset<Corners> s;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        s.insert(cornersOf(&t[i]));
    return s;
}

bool collapsed(const QVector3D* c)
{
    const MeshChecks::Point a = MeshChecks::pointOf(c[0]), b = MeshChecks::pointOf(c[1]), d = MeshChecks::pointOf(c[2]);
    return a == b || b == d || d == a;
}

// The holes as the repair check lists them, counted on their own: edges of
// one triangle (corners equal by coordinates; triangles with two equal
// corners have no edge) that meet at a corner are one hole.
int holesOf(const TriangleList& t)
{
    std::map<std::pair<MeshChecks::Point, MeshChecks::Point>, int> uses;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        if (collapsed(&t[i]))
            continue;
        for (size_t k = 0; k < 3; ++k) {
            MeshChecks::Point a = MeshChecks::pointOf(t[i + k]), b = MeshChecks::pointOf(t[i + (k + 1) % 3]);
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    }
    std::map<MeshChecks::Point, MeshChecks::Point> parent;
    std::function<MeshChecks::Point(const MeshChecks::Point&)> root = [&](const MeshChecks::Point& p) {
        const auto it = parent.emplace(p, p).first;
        return it->second == p ? p : (it->second = root(it->second));
    };
    for (const auto& edge : uses)
        if (edge.second == 1)
            parent[root(edge.first.first)] = root(edge.first.second);
    std::set<MeshChecks::Point> roots;
    for (const auto& p : parent)
        roots.insert(root(p.first));
    return int(roots.size());
}

QString holesClosed(int holes)
{
    return holes > 0 ? QStringLiteral("%1 hole(s) closed.").arg(holes)
                     : QStringLiteral("The selected models have no holes to close.");
}

TriangleList scaled(TriangleList t, float f)
{
    for (QVector3D& p : t)
        p *= f;
    return t;
}

TriangleList flippedNear(TriangleList t, const QVector3D& centre, float radius)
{
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        if (((t[i] + t[i + 1] + t[i + 2]) / 3 - centre).length() < radius)
            std::swap(t[i + 1], t[i + 2]);
    return t;
}

// Every triangle within `radius` of `centre` a second time.
TriangleList doubledNear(TriangleList t, const QVector3D& centre, float radius)
{
    const size_t count = t.size();
    for (size_t i = 0; i + 2 < count; i += 3)
        if ((t[i] - centre).length() < radius)
            t.insert(t.end(), {t[i], t[i + 1], t[i + 2]});
    return t;
}

// A patch flipped, and a hole punched where its border runs: the rim's
// triangles face both ways.
TriangleList acrossFlipBorder(const TriangleList& t)
{
    const QVector3D centre = t[3000];
    const float radius = 3.0f;
    QVector3D onBorder;
    for (const QVector3D& p : t)
        if (std::fabs((p - centre).length() - radius) < 0.2f) {
            onBorder = p;
            break;
        }
    return HoledScans::without(flippedNear(t, centre, radius),
                               [&](const QVector3D& c) { return (c - onBorder).length() < 1.2f; });
}

struct Row
{
    QByteArray name;
    TriangleList mesh;
    // The volume the repaired body should hold; 0: not known here.
    double volume;
};

std::vector<Row> rows()
{
    const TriangleList pebble = ScannedMeshes::load(ScannedMeshes::scans().back(), 30);
    ElementMesh whole;
    MeshGenerators::addTo(whole, pebble);
    const double v = MeshChecks::signedVolume(whole);
    const TriangleList holed = HoledScans::roundHoles(pebble, 10, 0.02f);
    TriangleList oneCopy = HoledScans::roundHoles(pebble, 3, 0.03f);
    oneCopy.insert(oneCopy.end(), {oneCopy[0], oneCopy[1], oneCopy[2]});
    TriangleList stray = HoledScans::roundHoles(pebble, 3, 0.03f);
    stray.insert(stray.end(), {{200, 0, 0}, {201, 0, 0}, {200, 1, 0}});
    TriangleList cornerToCorner =
        MeshGenerators::joined(MeshGenerators::cube({0, 0, 0}, 10), MeshGenerators::cube({10, 10, 10}, 10));
    cornerToCorner.erase(cornerToCorner.begin() + 6, cornerToCorner.begin() + 12);   // the first's top
    cornerToCorner.erase(cornerToCorner.begin() + 30, cornerToCorner.begin() + 36);  // the second's bottom
    std::vector<Row> out = {
        {"pebble, base cut off", withoutBase(pebble, 0.15f), 0},
        {"pebble, many small holes", HoledScans::roundHoles(pebble, 40, 0.01f), v},
        {"pebble, rims passing a corner twice", pinchedHoles(pebble, 5), v},
        {"pebble, a flipped patch and holes", HoledScans::roundHoles(flippedNear(pebble, pebble[3000], 3), 10, 0.02f), v},
        {"pebble, holes and a copy of a triangle", oneCopy, v},
        {"pebble, a hole across the border of a flipped patch", acrossFlipBorder(pebble), v},
        {"pebble twice over", MeshGenerators::joined(pebble, pebble), 2 * v},
        {"pebble, a patch doubled", doubledNear(pebble, pebble[3000], 4), 0},
        {"pebble, holes with slivers on their rims", withFlatTrianglesOnRims(holed, false), v},
        {"pebble, holes with collapsed triangles on their rims", withFlatTrianglesOnRims(holed, true), v},
        {"pebble, holes and a stray triangle", stray, v},
        {"pebble of 0.01 mm with holes", scaled(holed, 0.01f / 30), v * std::pow(0.01 / 30, 3)},
        {"pebble of 5 m with holes", scaled(holed, 5000.0f / 30), v * std::pow(5000.0 / 30, 3)},
        {"two open boxes meeting at a corner", cornerToCorner, 2000},
        {"two boxes stacked on one face",
         MeshGenerators::joined(MeshGenerators::cube({0, 0, 0}, 10), MeshGenerators::cube({0, 0, 10}, 10)), 2000},
        {"two boxes along an edge",
         MeshGenerators::joined(MeshGenerators::cube({0, 0, 0}, 10), MeshGenerators::cube({10, 10, 0}, 10)), 2000},
    };
    for (const char* name : {"wuson", "duck refined", "human", "spider", "3ds max export"}) {
        for (const ScannedMeshes::Scan& s : ScannedMeshes::allScans())
            if (s.name == QLatin1String(name)) {
                const TriangleList t = ScannedMeshes::load(s, 50);
                if (t.empty())
                    continue;
                out.push_back({QByteArray(name) + ", base cut off", withoutBase(t, 0.1f), 0});
                out.push_back({QByteArray(name) + ", rims passing a corner twice", pinchedHoles(t, 5), 0});
            }
    }
    return out;
}

void addRows()
{
    QTest::addColumn<TriangleList>("mesh");
    QTest::addColumn<double>("volume");
    for (const Row& r : rows())
        QTest::newRow(r.name.constData()) << r.mesh << r.volume;
}

QString reportOf(const MeshSealReport& r)
{
    return QStringLiteral("open %1, non-manifold %2, misoriented %3, %4 triangles, volume %5")
        .arg(r.open).arg(r.nonManifold).arg(r.misoriented).arg(r.triangles).arg(r.volume);
}

// A cube with a copy of its first triangle, facing as it does or against
// it, and with one hole or none.
TriangleList cubeWithACopy(bool copyAgainst, bool holed)
{
    TriangleList t = MeshGenerators::cube({0, 0, 0}, 10);
    if (copyAgainst)
        t.insert(t.end(), {t[0], t[2], t[1]});
    else
        t.insert(t.end(), {t[0], t[1], t[2]});
    if (holed)
        t.erase(t.begin() + 9, t.begin() + 12);
    return t;
}

} // namespace damagedrepair

class TestAutoModelRepairOnDamage : public QObject
{
    Q_OBJECT
private slots:
    void init() { scene::clear(); }
    void damagedScanIsSealed_data() { damagedrepair::addRows(); }
    void damagedScanIsSealed();
    void repairOfADamagedScanIsSteady_data() { damagedrepair::addRows(); }
    void repairOfADamagedScanIsSteady();
    void placementNotYetBakedIsKept();
    void modelDeletedWhileRepairedIsLeftAlone();
    void copyOfATriangleFacesAsItsTwin_data();
    void copyOfATriangleFacesAsItsTwin();
};

void TestAutoModelRepairOnDamage::damagedScanIsSealed()
{
    QFETCH(TriangleList, mesh);
    QFETCH(double, volume);
    if (mesh.empty())
        QSKIP("the assimp test models are not installed");
    Model* model = damagedrepair::addModel(mesh);
    const TriangleList damaged = damagedrepair::live(model);
    const MeshSealReport before = MeshSealReport::of(&model->_m_mesh);
    const QString said = damagedrepair::repair(model);
    const MeshSealReport after = MeshSealReport::of(&model->_m_mesh);
    const QString report = damagedrepair::reportOf(before) + QStringLiteral(" -> ") + damagedrepair::reportOf(after);
    QVERIFY2(after.open == 0, qPrintable(report));
    QVERIFY2(after.misoriented == 0, qPrintable(report));
    QVERIFY2(after.nonManifold <= before.nonManifold, qPrintable(report));
    if (volume > 0)
        QVERIFY2(std::fabs(after.volume - volume) < 0.01 * volume, qPrintable(report));
    else
        QVERIFY2(after.volume > 0, qPrintable(report));
    QCOMPARE(said, damagedrepair::holesClosed(damagedrepair::holesOf(damaged)));
}

void TestAutoModelRepairOnDamage::repairOfADamagedScanIsSteady()
{
    QFETCH(TriangleList, mesh);
    if (mesh.empty())
        QSKIP("the assimp test models are not installed");
    Model* model = damagedrepair::addModel(mesh);
    const auto damaged = damagedrepair::asSet(damagedrepair::live(model));
    QVERIFY(!damagedrepair::repair(model).isEmpty());
    const auto repaired = damagedrepair::asSet(damagedrepair::live(model));
    QCOMPARE(damagedrepair::repair(model), QStringLiteral("The selected models have no holes to close."));
    QVERIFY2(damagedrepair::asSet(damagedrepair::live(model)) == repaired, "a second repair changed the mesh");
    ToolsProxy* tools = ToolsProxy::getInstance();
    tools->undoOperation();
    tools->undoOperation();
    QVERIFY2(damagedrepair::asSet(damagedrepair::live(model)) == damaged, "undo did not give the damaged mesh back");
    damagedrepair::runToItsEnd(model, 1, [tools] { tools->redoOperation(); });
    QVERIFY2(damagedrepair::asSet(damagedrepair::live(model)) == repaired, "redo repaired otherwise");
    tools->undoOperation();
    {
        PoolThreads one(1);
        damagedrepair::repair(model);
    }
    QVERIFY2(damagedrepair::asSet(damagedrepair::live(model)) == repaired, "one pool thread repaired otherwise");
}

// Mirrored, then turned and scaled without the turn and the scale baked:
// the repair works on the mesh as stored, and the bake afterwards places a
// closed body that faces out, of the volume scaled.
void TestAutoModelRepairOnDamage::placementNotYetBakedIsKept()
{
    const TriangleList pebble = ScannedMeshes::load(ScannedMeshes::scans().back(), 30);
    ElementMesh whole;
    MeshGenerators::addTo(whole, pebble);
    const double volume = MeshChecks::signedVolume(whole);
    Model* model = damagedrepair::addModel(HoledScans::roundHoles(pebble, 10, 0.02f));
    model->mirror(0);
    model->setRotationXY(30, 20);
    model->_m_scale = Vec3d(2, 1, 0.25);
    damagedrepair::repair(model);
    QVERIFY(model->applyTransform(false, nullptr, nullptr));
    const MeshSealReport after = MeshSealReport::of(&model->_m_mesh);
    QVERIFY2(after.sealed(), qPrintable(damagedrepair::reportOf(after)));
    QVERIFY2(std::fabs(after.volume - 0.5 * volume) < 0.01 * volume, qPrintable(damagedrepair::reportOf(after)));
}

// The Delete key's calls while the repair of a large scan is queued or
// running: the run ends, the other selected model is repaired, and undo and
// redo pass over the deleted one.
// The Delete key's calls while a repair of two models is queued or running:
// the run ends, and undo and redo then repair and restore the model left.
// Redo once did nothing at all, and the undo after it took back an earlier
// repair of the model left, which the history still held as done.
void TestAutoModelRepairOnDamage::modelDeletedWhileRepairedIsLeftAlone()
{
    const TriangleList pebble = ScannedMeshes::load(ScannedMeshes::scans().back(), 30);
    Model* kept = damagedrepair::addModel(HoledScans::roundHoles(pebble, 5, 0.02f));
    damagedrepair::repair(kept);
    const auto afterFirst = damagedrepair::asSet(damagedrepair::live(kept));
    Model* doomed = damagedrepair::addModel(ScannedMeshes::refined(HoledScans::roundHoles(pebble, 20, 0.02f)));
    ToolsProxy* tools = ToolsProxy::getInstance();
    tools->doOperation("autoModelRepair", "", "");
    doomed->markDeleted();
    ModelSet* scene = ModelSet::getInstance();
    scene->deleteMarkedModels();
    QTRY_VERIFY(JobSequence::getInstance()->isIdle() && damagedrepair::backupCount(kept) == 2);
    QTRY_VERIFY(!scene->contains(doomed));
    tools->undoOperation();
    QVERIFY(damagedrepair::asSet(damagedrepair::live(kept)) == afterFirst);
    damagedrepair::runToItsEnd(kept, 2, [tools] { tools->redoOperation(); });
    QCOMPARE(damagedrepair::backupCount(kept), 2);
    tools->undoOperation();
    QVERIFY2(damagedrepair::asSet(damagedrepair::live(kept)) == afterFirst, "the earlier repair was taken back");
    tools->undoOperation();
    QCOMPARE(damagedrepair::backupCount(kept), 0);
    QVERIFY(MeshSealReport::of(&kept->_m_mesh).open > 0);
}

void TestAutoModelRepairOnDamage::copyOfATriangleFacesAsItsTwin_data()
{
    QTest::addColumn<bool>("copyAgainst");
    QTest::addColumn<bool>("holed");
    QTest::newRow("copy facing as its twin") << false << false;
    QTest::newRow("copy facing against its twin") << true << false;
    QTest::newRow("copy facing as its twin, a hole beside") << false << true;
    QTest::newRow("copy facing against its twin, a hole beside") << true << true;
}

// The copy lies in its twin's plane, where the normals cannot tell its side:
// whichever way it came, every repair leaves it facing as its twin does.
void TestAutoModelRepairOnDamage::copyOfATriangleFacesAsItsTwin()
{
    QFETCH(bool, copyAgainst);
    QFETCH(bool, holed);
    Model* model = damagedrepair::addModel(damagedrepair::cubeWithACopy(copyAgainst, holed));
    // Placed as loaded: the twin stands first.
    const TriangleList placed = damagedrepair::live(model);
    const damagedrepair::Corners twin = damagedrepair::cornersOf(&placed[0]);
    for (int run = 0; run < 3; ++run) {
        damagedrepair::repair(model);
        const auto repaired = damagedrepair::asSet(damagedrepair::live(model));
        QCOMPARE(int(repaired.size()), 13);
        QCOMPARE(int(repaired.count(twin)), 2);
        QCOMPARE(MeshSealReport::of(&model->_m_mesh).open, 0);
    }
}

QTEST_GUILESS_MAIN(TestAutoModelRepairOnDamage)
#include "tst_AutoModelRepairOnDamage.moc"
