// Automatic runs on a scan as a user varies them. Cancelled at any stage,
// the scene afterwards is one undo step from where it was, and the next run
// gives the supports an uncancelled one gives. With the support settings at
// their limits, every part is a closed solid above the plate, and what the
// sliced result leaves floating is what the run marked as unsupported. With
// the mirror line laid on the scan's own plane of symmetry, every tip and
// its image touch the model.

#include <QtTest>

#include <cmath>
#include <functional>

#include "autosupport/AddSupportCtx.h"
#include "autosupport/SymmetrySupportOp.h"
#include "autosupport/zqAddSupport.h"
#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "geometry/MeshSealReport.h"
#include "jobs/JobSequence.h"
#include "support/MeshDistances.h"
#include "support/PartSnapshot.h"
#include "support/ScannedMeshScene.h"
#include "support/SupportTestKit.h"
#include "support/UnsupportedPoints.h"

using namespace ScannedMeshScene;

namespace {

using Setting = std::function<void(SupportPara*)>;

// What the sliced result of a row may leave floating.
enum class Holds {
    // Nothing.
    everything,
    // Only where the run marked a point it could not support.
    allButTheMarked,
    // Not looked at: a tip much wider than its pillar and slanted hangs its
    // rim below the pillar's top.
    unchecked,
};

bool finite(const QVector3D& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

// The model's triangles where it stands on the plate.
TriangleList placedMesh(Model* model)
{
    TriangleList placed = ScannedMeshes::trianglesOf(model->_m_mesh);
    for (QVector3D& p : placed)
        p += model->_m_position + QVector3D(0, 0, model->_m_lift);
    return placed;
}

// The regions the sliced scene leaves floating that start nowhere near a
// point the run marked as unsupported.
QStringList unmarkedFloating(const TriangleList& placed, const std::vector<QVector3D>& marked)
{
    const Floating floating = findFloating(placed);
    if (floating.layers == 0)
        return {QStringLiteral("nothing was sliced")};
    QStringList unmarked;
    for (const FloatingRegion& r : floating.regions) {
        const QVector3D start = plateOf(r.x, r.y, r.firstLayer, placed);
        const bool isMarked = std::any_of(marked.begin(), marked.end(), [&](const QVector3D& m) {
            return m.toVector2D().distanceToPoint(start.toVector2D()) < 1.0f && std::fabs(m.z() - start.z()) < 0.5f;
        });
        if (!isMarked)
            unmarked << describe(r);
    }
    return unmarked;
}

TriangleList scanNamed(const char* name, float size, ScannedMeshes::Turn turn = ScannedMeshes::Turn::none)
{
    for (const ScannedMeshes::Scan& scan : ScannedMeshes::scans())
        if (qstrcmp(scan.name, name) == 0)
            return ScannedMeshes::load(scan, size, turn);
    return {};
}

TriangleList wuson(float size)
{
    return scanNamed("wuson", size);
}

} // namespace

Q_DECLARE_METATYPE(Setting)
Q_DECLARE_METATYPE(Holds)

class TestScanSupportRoads : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cancelledRunIsOneUndoFromTheSceneBefore_data();
    void cancelledRunIsOneUndoFromTheSceneBefore();
    void settingsAtTheirLimits_data();
    void settingsAtTheirLimits();
    void mirrorLineOnTheScansOwnSymmetry_data();
    void mirrorLineOnTheScansOwnSymmetry();
};

void TestScanSupportRoads::init()
{
    AutoSupportScene::useTypicalParameters();
}

void TestScanSupportRoads::cleanup()
{
    SymmetrySupportOp::getInstance()->symmetryEnabled = false;
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    SupportTestKit::clearScene();
    SupportSet::getInstance()->clearUndoRedoList();
}

void TestScanSupportRoads::cancelledRunIsOneUndoFromTheSceneBefore_data()
{
    QTest::addColumn<float>("at");
    // Finding the points, tips, routing, building the raft and the parts,
    // and the pass over the sliced result that follows them.
    QTest::newRow("finding points") << 0.3f;
    QTest::newRow("tips") << 0.6f;
    QTest::newRow("routing") << 0.8f;
    QTest::newRow("raft and parts") << 0.95f;
    QTest::newRow("islands of the sliced result") << 0.975f;
}

void TestScanSupportRoads::cancelledRunIsOneUndoFromTheSceneBefore()
{
    QFETCH(float, at);
    const TriangleList loaded = wuson(25.0f);
    if (loaded.empty())
        QSKIP("the assimp test models (assimp-testmodels) are not installed");
    // Support mode's raft stands alone before the run replaces it.
    SupportPara::getInstance()->raftShape = "Skate";
    Model* model = AutoSupportScene::addModel(loaded, lift);
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    QVERIFY(group && group->engine);
    group->buildRaftOnly();
    const QStringList before = PartSnapshot::of(group);
    QVERIFY(!before.isEmpty());
    AutoSupportScene::run(group, true);
    const QStringList full = PartSnapshot::of(group);
    SupportSet* editor = SupportSet::getInstance();
    editor->undo();
    QCOMPARE(PartSnapshot::of(group), before);
    editor->clearUndoRedoList();

    bool cancelled = false;
    connect(group, &Job::pogressSig, this, [&](float value) {
        // The run's last step sets the progress to 1, then back to 0.
        if (value >= at && value < 0.999f) {
            cancelled = true;
            group->cancelRequested = true;
        }
    }, Qt::DirectConnection);
    group->engine->preprocess(group->modelId, nullptr);
    group->prepareAutoSupportRun(true);
    group->exec();
    disconnect(group, &Job::pogressSig, this, nullptr);
    QVERIFY(cancelled);
    const QStringList afterCancel = PartSnapshot::of(group);
    group->supportAddDone_Slot(group);
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    QTRY_VERIFY(group->engine->isPrepared());
    // Either the run built nothing, or what it built goes with one undo:
    // never a support that undo cannot take, nor the old raft back beside
    // the new one.
    if (afterCancel != before)
        editor->undo();
    QCOMPARE(PartSnapshot::of(group), before);
    editor->clearUndoRedoList();

    AutoSupportScene::run(group, true);
    QCOMPARE(PartSnapshot::of(group), full);
}

void TestScanSupportRoads::settingsAtTheirLimits_data()
{
    QTest::addColumn<Setting>("setting");
    QTest::addColumn<Holds>("holds");
    QTest::newRow("density 0") << Setting([](SupportPara* p) { p->supportDensity = 0; }) << Holds::everything;
    QTest::newRow("density 100") << Setting([](SupportPara* p) { p->supportDensity = 100; }) << Holds::everything;
    QTest::newRow("tiny tip") << Setting([](SupportPara* p) {
        p->supportTipLength = 0.2;
        p->supportTipUpDiameter = 0.05;
        p->supportTipDownDiameter = 0.1;
        p->supportTipTouchDepth = 0.01;
    }) << Holds::allButTheMarked;
    QTest::newRow("huge tip") << Setting([](SupportPara* p) {
        p->supportTipLength = 8.0;
        p->supportTipUpDiameter = 2.0;
        p->supportTipDownDiameter = 3.0;
        p->supportTipTouchDepth = 1.5;
    }) << Holds::unchecked;
    QTest::newRow("thin pillars") << Setting([](SupportPara* p) { p->supportMiddleDiameter = 0.2; }) << Holds::unchecked;
    QTest::newRow("thick pillars") << Setting([](SupportPara* p) { p->supportMiddleDiameter = 3.0; })
                                   << Holds::everything;
    QTest::newRow("large balls at both ends") << Setting([](SupportPara* p) {
        p->supportTouchTipShape = "Sphere";
        p->supportTouchTipDiameter = 1.2;
        p->supportTouchTailShape = "Sphere";
        p->supportTouchTailDiameter = 1.2;
    }) << Holds::everything;
    QTest::newRow("small pillars") << Setting([](SupportPara* p) { p->supportMiddleSmallPillarShape = "Cone"; })
                                   << Holds::everything;
    QTest::newRow("three tail legs") << Setting([](SupportPara* p) { p->supportTouchTailPoint = 3; })
                                     << Holds::everything;
    QTest::newRow("upright tips only") << Setting([](SupportPara* p) { p->supportMiddleMaxConnectAngle = 0.1; })
                                       << Holds::allButTheMarked;
    QTest::newRow("tips at any slant") << Setting([](SupportPara* p) { p->supportMiddleMaxConnectAngle = 89.9; })
                                       << Holds::everything;
    QTest::newRow("wide cone feet, bottom connected raft") << Setting([](SupportPara* p) {
        p->supportBottomShape = "Cone";
        p->supportBottomDiameter = 2.0;
        p->raftShape = "Bottom connected";
    }) << Holds::everything;
}

void TestScanSupportRoads::settingsAtTheirLimits()
{
    QFETCH(Setting, setting);
    QFETCH(Holds, holds);
    const TriangleList loaded = wuson(25.0f);
    if (loaded.empty())
        QSKIP("the assimp test models (assimp-testmodels) are not installed");
    SupportPara* para = SupportPara::getInstance();
    setting(para);
    Model* model = AutoSupportScene::addModel(loaded, std::max(lift, float(para->raftThickness) + 1.0f));
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    QVERIFY(group && group->engine);
    AutoSupportScene::run(group, true);
    QVERIFY(supportCount(group) > 0);

    const float plate = -(model->_m_position.z() + model->_m_lift);
    QStringList faults;
    for (SupportPart* part : group->parts) {
        if (!finite(part->start) || !finite(part->end))
            faults << QStringLiteral("not finite: ") + PartSnapshot::describe(part);
        const MeshSealReport seal = MeshSealReport::of(&part->mesh);
        if (!seal.sealed() || !(seal.volume > 0.0))
            faults << QStringLiteral("%1 open, %2 non-manifold, %3 misoriented edges, volume %4: %5")
                          .arg(seal.open)
                          .arg(seal.nonManifold)
                          .arg(seal.misoriented)
                          .arg(seal.volume)
                          .arg(PartSnapshot::describe(part));
        if (part->boundingBox().minZ < plate - 1e-3f)
            faults << QStringLiteral("below the plate: ") + PartSnapshot::describe(part);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 8).join("\n")));
    if (holds == Holds::unchecked)
        return;

    const std::vector<QVector3D> marked =
        holds == Holds::allButTheMarked ? UnsupportedPoints::getInstance()->all() : std::vector<QVector3D>();
    const QStringList unmarked = unmarkedFloating(placedMesh(model), marked);
    QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join("; ")));
}

void TestScanSupportRoads::mirrorLineOnTheScansOwnSymmetry_data()
{
    QTest::addColumn<QString>("scan");
    // A ScannedMeshes::Turn.
    QTest::addColumn<int>("turn");
    QTest::addColumn<bool>("turnedOnThePlate");
    // Wuson is its own mirror image across x = 0.
    QTest::newRow("wuson") << "wuson" << int(ScannedMeshes::Turn::none) << false;
    QTest::newRow("wuson obj, laid on its back") << "wuson obj" << int(ScannedMeshes::Turn::quarterAboutX) << false;
    QTest::newRow("wuson turned a quarter about z, not yet baked") << "wuson" << int(ScannedMeshes::Turn::none) << true;
}

void TestScanSupportRoads::mirrorLineOnTheScansOwnSymmetry()
{
    QFETCH(QString, scan);
    QFETCH(int, turn);
    QFETCH(bool, turnedOnThePlate);
    const TriangleList loaded = scanNamed(qPrintable(scan), 25.0f, ScannedMeshes::Turn(turn));
    if (loaded.empty())
        QSKIP("the assimp test models (assimp-testmodels) are not installed");
    Model* model = AutoSupportScene::addModel(loaded, lift);
    model->_m_position.setX(3.0f);
    QVector2D along(0.0f, 1.0f);
    if (turnedOnThePlate) {
        model->addRotationStep(2, 90.0f);
        model->updateTransformedBox();
        along = QVector2D(1.0f, 0.0f);
    }
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    QVERIFY(group && group->engine);
    SymmetrySupportOp* mirror = SymmetrySupportOp::getInstance();
    // The line is given in the model's own coordinates, as the search for
    // its symmetry gives it.
    mirror->activeLinePoint = (model->_m_boxMin + model->_m_boxMax).toVector2D() / 2;
    mirror->activeLineVector = along;
    mirror->symmetryEnabled = true;
    AutoSupportScene::run(group, true);
    mirror->symmetryEnabled = false;
    const AddSupportCtx& ctx = static_cast<zqAddSupport*>(group->engine)->context();
    QVERIFY(ctx.symmetryOn);

    const TriangleList mesh = ScannedMeshes::trianglesOf(model->_m_mesh);
    const float depth = float(SupportPara::getInstance()->supportTipTouchDepth);
    QVector<QVector3D> tips;
    QStringList faults;
    for (const SupportPart* part : group->parts) {
        if (part->type != TopTip)
            continue;
        tips << part->start;
        const float d = MeshDistances::distanceToMesh(part->start, mesh);
        if (d > depth + 0.05f)
            faults << QStringLiteral("%1 mm from the model: %2").arg(double(d)).arg(PartSnapshot::describe(part));
    }
    QVERIFY(tips.size() >= 10);
    for (const QVector3D& tip : qAsConst(tips)) {
        const QVector3D image = ctx.mirrorPoint(tip);
        if (std::none_of(tips.cbegin(), tips.cend(), [&](const QVector3D& t) { return t.distanceToPoint(image) < 0.01f; }))
            faults << QStringLiteral("no image: (%1, %2, %3)").arg(tip.x()).arg(tip.y()).arg(tip.z());
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 8).join("\n")));

    // Wuson's flake at 8.35 mm may start in mid air where the pixels fall
    // across it; the run then marks it.
    const QStringList unmarked = unmarkedFloating(placedMesh(model), UnsupportedPoints::getInstance()->all());
    QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join("; ")));
}

QTEST_MAIN(TestScanSupportRoads)
#include "tst_ScanSupportRoads.moc"
