/*
 * Runs automatic support generation on small generated meshes and checks the parts it leaves in
 * the model's group. Scenes that need a full run mostly go through generate(), which adds the
 * model, looks up its group and runs it; model and group then serve the helpers and the checks.
 * Beyond the parts, the tests slice a supported scene to look for islands, cancel runs halfway,
 * step through undo and redo, and call the engine directly for braces, single supports, direction
 * limits and raft records. The parameters, the job queue and the undo list are shared singletons,
 * so init() and cleanup() bracket each data row.
 */
#include <QtTest>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "autosupport/AddSupportCtx.h"
#include "autosupport/DetermineSupPnt.h"
#include "autosupport/SingleSupportPlacer.h"
#include "autosupport/SymmetrySupportOp.h"
#include "autosupport/zqAddSupport.h"
#include "core/Model.h"
#include "jobs/JobSequence.h"
#include "slicer/LonelyIsland.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "support/AutoSupportScene.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "support/SupportTestKit.h"
#include "view/WindowOpPara.h"

using namespace AutoSupportScene;


namespace {

// Islands in the lowest layers stand on the plate itself.
const int plateLayers = 3;

// A copy of what identifies a part, which can still be compared after the part itself is gone.
// Coordinates compare exactly, with no tolerance, so two runs match only when they arrive at the
// same numbers.
struct PartRecord
{
    int type;
    QVector3D start, end;
    bool operator==(const PartRecord& o) const { return type == o.type && start == o.start && end == o.end; }
};

} // namespace

class TestAutoSupportRun : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void scenes_data();
    // Qt Test finds a test's data by the _data suffix, so this forwards to the scenes that the
    // collision test uses as well. A row added to scenes_data() runs in both tests.
    void slicedSceneHasNoUnsupportedIsland_data() { scenes_data(); }
    void slicedSceneHasNoUnsupportedIsland();
    void lowPointJustAboveTheModelIsBridged();
    void noPartEntersTheModelBeyondItsContact_data() { scenes_data(); }
    void noPartEntersTheModelBeyondItsContact();
    void preparedOnlyWhenTheModelChanged();
    void raftShapes_data();
    void raftShapes();
    void runReplacesTheRaftBuiltAlone_data();
    void runReplacesTheRaftBuiltAlone();
    void repeatedRunsGiveTheSameSupports();
    void appliedMirrorLinePairsEveryTip();
    void undoTakesBackTheWholeRun();
    void cancelledRunLeavesTheSceneAsItWas();
    void cancelledRunIsPreparedAgainAfterTheSlotReleasedItsData();
    void enhancedRunReinforcesTallPillars();
    void bracesBetweenTwoPillars_data();
    void bracesBetweenTwoPillars();
    void singlePlacement_data();
    void singlePlacement();
    void directionLimit_data();
    void directionLimit();
    void raftRecordRestoreRejectsBadValues_data();
    void raftRecordRestoreRejectsBadValues();

private:
    // Null when the model has no group or the group has no engine; callers wrap it in QVERIFY for
    // that reason. The members model and group are set as a side effect.
    SupportGroup* generate(const TriangleList& triangles, float lift, bool wholeModel);
    QVector<PartRecord> records() const;
    // The determined support points above the plate (those on it rest
    // there) that no tip touches, and how many were looked at.
    QStringList untouchedPoints_(int& above) const;
    // Adds the T shape and runs its supports, cancelled once the tips are
    // being placed; the completion slot is left to the caller.
    void runCancelledAtTips_();
    // The cast is unchecked: group must be set and its engine must be a zqAddSupport before this
    // is called.
    zqAddSupport* engine() const { return static_cast<zqAddSupport*>(group->engine); }
    QTemporaryDir home;
    Model* model = nullptr;
    SupportGroup* group = nullptr;
};

void TestAutoSupportRun::initTestCase()
{
    // Qt takes its configuration directory on Unix from this variable, so settings go to the
    // temporary directory and not to the user's own. It is set before the first test can touch
    // them.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
}

void TestAutoSupportRun::init()
{
    // Tests write their own raft shape, leg count or brace width into the shared SupportPara. Qt
    // Test calls init() before each data row, so a row starts from these values and not from its
    // predecessor's.
    useTypicalParameters();
}

void TestAutoSupportRun::cleanup()
{
    // Support changes start jobs that read the model (its volume, say): the
    // model must outlive them.
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    SupportTestKit::clearScene();
    SupportSet::getInstance()->clearUndoRedoList();
    model = nullptr;
    group = nullptr;
}

SupportGroup* TestAutoSupportRun::generate(const TriangleList& triangles, float lift, bool wholeModel)
{
    model = addModel(triangles, lift);
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    if (!group || !group->engine)
        return nullptr;
    run(group, wholeModel);
    return group;
}

QVector<PartRecord> TestAutoSupportRun::records() const
{
    QVector<PartRecord> out;
    for (const SupportPart* part : group->parts)
        out.push_back({part->type, part->start, part->end});
    // The order of the parts is kept, so comparing two results also compares the order in which
    // the parts were added.
    return out;
}

QStringList TestAutoSupportRun::untouchedPoints_(int& above) const
{
    const SupportPara* para = SupportPara::getInstance();
    // The plate's height in model coordinates, in which the points and parts are given. With a
    // position z of 6 and a lift of 3 the plate lies at -9, and a point at z = -2 is 7 above it.
    const float plate = -(model->_m_position.z() + model->_m_lift);
    // Below this height a point is not expected to have a tip. With a middle diameter of 1 and a
    // tip length of 2 the limit is 0.6 + 2 + 0.1 = 2.7, so a point 2.5 above the plate is passed
    // over and not counted in above.
    const float lowest = float(0.6 * para->supportMiddleDiameter + para->supportTipLength + 0.1);
    QStringList untouched;
    above = 0;
    for (const SupPntRecord& point : engine()->context().determination->points()) {
        if (point.point.z() - plate < lowest)
            continue;
        ++above;
        bool touched = false;
        // A part's start is its end at the overhang. A small pillar counts as well as a tip, since
        // it can hold a low point by itself; 0.5 leaves room for a contact that was shifted
        // slightly from the determined point.
        for (const SupportPart* part : group->parts)
            touched = touched || ((part->type == TopTip || part->type == SmallPillar) &&
                                  (part->start - point.point).length() < 0.5f);
        if (!touched)
            untouched << QStringLiteral("no tip at (%1, %2, %3)")
                             .arg(point.point.x()).arg(point.point.y()).arg(point.point.z());
    }
    return untouched;
}

// landsOnModel states whether tail tips are expected, and legs is written to supportTouchTailPoint
// before the run. The inner ceiling appears twice so that standing on the model is tried with one
// leg and with three.
void TestAutoSupportRun::scenes_data()
{
    QTest::addColumn<MeshGenerators::TriangleList>("triangles");
    QTest::addColumn<float>("lift");
    QTest::addColumn<bool>("wholeModel");
    QTest::addColumn<bool>("landsOnModel");
    QTest::addColumn<int>("legs");
    QTest::newRow("T shape") << OverhangModels::tShape() << 0.0f << false << false << 1;
    QTest::newRow("sphere raised 5 mm") << MeshGenerators::sphere(5.0f, 24, 32) << 5.0f << false << false << 1;
    QTest::newRow("arch") << arch() << 0.0f << false << false << 1;
    QTest::newRow("inner ceiling") << boxWithInnerCeiling() << 2.0f << true << true << 1;
    QTest::newRow("inner ceiling, three legs") << boxWithInnerCeiling() << 2.0f << true << true << 3;
}

void TestAutoSupportRun::slicedSceneHasNoUnsupportedIsland()
{
    QFETCH(MeshGenerators::TriangleList, triangles);
    QFETCH(float, lift);
    QFETCH(bool, wholeModel);
    QFETCH(bool, landsOnModel);
    QFETCH(int, legs);
    SupportPara::getInstance()->supportTouchTailPoint = legs;
    QVERIFY(generate(triangles, lift, wholeModel));
    QVERIFY(!group->parts.isEmpty());
    int tails = 0;
    for (const SupportPart* part : group->parts)
        tails += part->type == TailTip ? 1 : 0;
    // Checked in both directions: a scene supported from the plate must have no tail at all, and
    // one that lands on the model must have some.
    QCOMPARE(tails > 0, landsOnModel);
    // A support standing on the model has as many legs as asked for.
    QVERIFY(tails == 0 || tails >= legs);
    int above = 0;
    const QStringList untouched = untouchedPoints_(above);
    QVERIFY2(untouched.isEmpty(), qPrintable(untouched.join(", ")));
    QVERIFY(above > 0);

    WindowOpPara::getInstance()->setUiMode(QStringLiteral("preview"));
    SlicerJobPool pool;
    SlicerJob slicer(&pool);
    slicer.setRunSettings(printer());
    slicer.exec();
    QVERIFY(slicer.sliceDataValid);
    LonelyIsland islands(&slicer, &pool);
    // The detection runs on a worker while this thread keeps handling events, so whatever it posts
    // to this thread is delivered while it works. The lambda holds islands by reference, which is
    // fine because the loop does not end before the worker has finished.
    QFuture<void> detection = QtConcurrent::run([&islands] { islands.exec(); });
    while (!detection.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Delivers events that were posted between the last pass of the loop and the end of the
    // detection.
    QCoreApplication::processEvents();
    // The model or its supports start on the plate, and those starts count as islands too. A total
    // of zero would mean that nothing was detected, and the check for unsupported layers would
    // then pass without having tested anything.
    QVERIFY(islands.getTotalNum() > 0);
    QStringList unsupported;
    for (int layer : islands.islandLayers())
        if (layer >= plateLayers)
            unsupported << QString::number(layer);
    QVERIFY2(unsupported.isEmpty(), qPrintable(QStringLiteral("islands in layers ") + unsupported.join(' ')));
    WindowOpPara::getInstance()->setUiMode(QString());
}

// A block whose underside sinks to a point 2 mm above a slope of the same
// model, the slope 40 degrees steep with a thin fin standing on it beside
// that point. The face that looks most straight at the point lies behind
// the fin; a small pillar can still go straight down onto the slope.
static TriangleList pointAboveASlopeBehindAFin()
{
    // Height of the slope at x; 0.839 is the tangent of 40 degrees. It gives 3.2 at x = 0 and
    // about 4.46 at x = 1.5.
    auto slope = [](float x) { return 3.2f + 0.839f * x; };
    const std::vector<QVector2D> profile{{-2, 0},   {1.5f, 0},         {1.5f, slope(1.5f)}, {0.75f, slope(0.75f)},
                                         {0.75f, 4.6f}, {0.65f, 4.6f}, {0.65f, slope(0.65f)}, {-2, slope(-2)}};
    // The outline is handed over together with its split into the sloped body and the fin. The
    // body carries vertices at 0.65 and 0.75 although they lie on its straight slope, so that the
    // fin's foot meets it in the same points.
    TriangleList t = extrudePieces(profile,
                                   {{{-2, 0}, {1.5f, 0}, {1.5f, slope(1.5f)}, {0.75f, slope(0.75f)},
                                     {0.65f, slope(0.65f)}, {-2, slope(-2)}},
                                    {{0.65f, slope(0.65f)}, {0.75f, slope(0.75f)}, {0.75f, 4.6f}, {0.65f, 4.6f}}},
                                   -4, 4);
    TriangleList block;
    // The apex lies at 5.2, the rim at 5.7 and the top at 7.2. The fin ends at 4.6 and the slope
    // at about 4.46, so the block touches neither and the apex keeps its gap of 2.
    const QVector3D apex(0, 0, slope(0) + 2.0f);
    const float rim = apex.z() + 0.5f, top = rim + 1.5f;
    const QVector3D corners[4] = {{-3, -3, rim}, {3, -3, rim}, {3, 3, rim}, {-3, 3, rim}};
    // Each side of the square gives one triangle of the sunken underside and one upright wall; the
    // modulo joins the last corner to the first.
    for (int i = 0; i < 4; ++i) {
        const QVector3D& a = corners[i];
        const QVector3D& b = corners[(i + 1) % 4];
        block.insert(block.end(), {apex, b, a});
        MeshGenerators::addQuad(block, a, b, QVector3D(b.x(), b.y(), top), QVector3D(a.x(), a.y(), top));
    }
    MeshGenerators::addQuad(block, {-3, -3, top}, {3, -3, top}, {3, 3, top}, {-3, 3, top});
    OverhangModels::orientOutward(block);
    t.insert(t.end(), block.begin(), block.end());
    return t;
}

// Too close above the model for a pillar of its own, the lowest point gets
// a small pillar to the model below, and not only when the best facing
// landing is free; left without one, it starts a region in mid-air.
void TestAutoSupportRun::lowPointJustAboveTheModelIsBridged()
{
    QVERIFY(generate(pointAboveASlopeBehindAFin(), 0.0f, true));
    int above = 0;
    const QStringList untouched = untouchedPoints_(above);
    QVERIFY2(untouched.isEmpty(), qPrintable(untouched.join(", ")));
    QVERIFY(above > 0);
    int smallPillars = 0;
    for (const SupportPart* part : group->parts)
        smallPillars += part->type == SmallPillar ? 1 : 0;
    // untouchedPoints_() would also accept an ordinary tip at the point, so the small pillar is
    // asked for separately.
    QVERIFY(smallPillars > 0);
}

void TestAutoSupportRun::noPartEntersTheModelBeyondItsContact()
{
    QFETCH(MeshGenerators::TriangleList, triangles);
    QFETCH(float, lift);
    QFETCH(bool, wholeModel);
    QFETCH(int, legs);
    SupportPara::getInstance()->supportTouchTailPoint = legs;
    QVERIFY(generate(triangles, lift, wholeModel));
    const SupportPara* para = SupportPara::getInstance();
    // Tips and tails sink this far into the model on purpose.
    const float contact = float(std::max(para->supportTipTouchDepth, para->supportTailTouchDepth)) + 0.02f;
    // The probe takes no part in a run; the model is all that is set on it for asking about
    // collisions.
    AddSupportCtx probe;
    probe.model = model;
    int tested = 0;
    for (const SupportPart* part : group->parts) {
        if (part->type == RaftPiece || part->type == Joint)
            continue;
        const QVector3D axis = part->end - part->start;
        // Trimming takes contact off both ends, so a part no longer than twice that has nothing
        // left to test. With a contact of 0.3 a part 0.6 long is skipped, while one 10 long is
        // probed over its middle 9.4.
        if (axis.length() <= 2.0f * contact)
            continue;
        const QVector3D u = axis.normalized();
        const QVector3D a = part->start + contact * u, b = part->end - contact * u;
        QVERIFY2(!probe.segmentCollides(a, b, 0.01f, 1),
                 qPrintable(QStringLiteral("part of type %1 from (%2, %3, %4) to (%5, %6, %7)")
                                .arg(part->type)
                                .arg(part->start.x())
                                .arg(part->start.y())
                                .arg(part->start.z())
                                .arg(part->end.x())
                                .arg(part->end.y())
                                .arg(part->end.z())));
        ++tested;
    }
    // Guards against a pass in which each part was skipped.
    QVERIFY(tested > 0);
}

void TestAutoSupportRun::preparedOnlyWhenTheModelChanged()
{
    model = addModel(OverhangModels::tShape(), 0.0f);
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    // The result tells whether the model was prepared by this call: true the first time, false for
    // an unchanged model and also false for an id that belongs to no model.
    QVERIFY(engine()->preprocessModel(model->_m_id, nullptr));
    QVERIFY(model->_m_mesh.hasXYPreprocess());
    QVERIFY(!engine()->preprocessModel(model->_m_id, nullptr));
    // A turned model is baked and prepared again.
    model->_m_rotationMatrix.rotate(90.0f, 0, 0, 1);
    QVERIFY(engine()->preprocessModel(model->_m_id, nullptr));
    QVERIFY(!engine()->preprocessModel(-12345, nullptr));
    // Leaving support mode voids the preparation: no run until prepared.
    engine()->onSupportModeSwitched();
    QVERIFY(!engine()->isPrepared());
    group->prepareAutoSupportRun(false);
    group->exec();
    QVERIFY(group->parts.isEmpty());
}

void TestAutoSupportRun::raftShapes_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<bool>("raft");
    QTest::newRow("none") << "None" << false;
    QTest::newRow("cross grid") << "Cross grid" << true;
    QTest::newRow("bottom connected") << "Bottom connected" << true;
}

void TestAutoSupportRun::raftShapes()
{
    QFETCH(QString, shape);
    QFETCH(bool, raft);
    SupportPara::getInstance()->raftShape = shape;
    QVERIFY(generate(OverhangModels::tShape(), 3.0f, false));
    int rafts = 0, tips = 0;
    for (const SupportPart* part : group->parts) {
        if (part->type == RaftPiece) {
            ++rafts;
            // The bottom-connected marker of the first build (a single
            // degenerate triangle) is gone; the second build stays.
            QVERIFY(part->mesh.triangleCount() > 1);
        }
        tips += part->type == TopTip ? 1 : 0;
    }
    // Without tips, the row that expects no raft would also pass for a run that built nothing.
    QVERIFY(tips > 0);
    QCOMPARE(rafts > 0, raft);
}

void TestAutoSupportRun::runReplacesTheRaftBuiltAlone_data()
{
    QTest::addColumn<bool>("wholeModel");
    QTest::newRow("from the plate") << false;
    QTest::newRow("whole model") << true;
}

// Support mode builds the raft alone while the group has no parts; a run
// builds the raft for its supports, and must not leave that first raft under
// it. Undo gives the first raft back.
void TestAutoSupportRun::runReplacesTheRaftBuiltAlone()
{
    QFETCH(bool, wholeModel);
    SupportPara::getInstance()->raftShape = QStringLiteral("Skate");
    // Counts afresh at each call, so the same lambda serves before the run, after it and after
    // undo.
    const auto raftPieces = [this] {
        return std::count_if(group->parts.begin(), group->parts.end(),
                             [](const SupportPart* p) { return p->type == RaftPiece; });
    };
    model = addModel(MeshGenerators::sphere(5.0f, 24, 32), 5.0f);
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    QVERIFY(group && group->engine);
    group->buildRaftOnly();
    const auto alone = raftPieces();
    QVERIFY(alone > 0);
    run(group, wholeModel);
    // Equal counts mean that the old raft made way: had it stayed under the new one, there would
    // be more pieces than before. The next check makes sure that the run did add supports.
    QCOMPARE(raftPieces(), alone);
    QVERIFY(group->parts.size() > alone);
    SupportSet::getInstance()->undo();
    QCOMPARE(raftPieces(), alone);
    QCOMPARE(group->parts.size(), int(alone));
}

void TestAutoSupportRun::repeatedRunsGiveTheSameSupports()
{
    QVERIFY(generate(OverhangModels::tShape(), 3.0f, false));
    const QVector<PartRecord> first = records();
    QVERIFY(!first.isEmpty());
    // The second run must start from an empty group, as the first did; otherwise the records would
    // hold parts of both.
    SupportSet::getInstance()->clearAll();
    group->clearParts();
    run(group, false);
    QVERIFY(records() == first);
}

// With a mirror line applied, every tip of a run has its image across the
// line (a tip on the line is its own image).
void TestAutoSupportRun::appliedMirrorLinePairsEveryTip()
{
    model = addModel(OverhangModels::tShape(), 3.0f);
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    QVERIFY(group && group->engine);
    auto* engine = dynamic_cast<zqAddSupport*>(group->engine);
    QVERIFY(engine);
    SymmetrySupportOp* mirror = SymmetrySupportOp::getInstance();
    // The box is in model coordinates, so the model's position is added for the line. The tips
    // below are in model coordinates, and mirrorPoint() is given them as they are.
    const QVector3D centre = model->_m_position + (model->_m_boxMin + model->_m_boxMax) / 2;
    // Off the T's own axis, so the model's symmetry cannot pair the tips.
    mirror->activeLinePoint = centre.toVector2D() + QVector2D(2.5f, 0.0f);
    mirror->activeLineVector = QVector2D(0, 1);
    mirror->symmetryEnabled = true;
    run(group, false);
    // The mirror is a singleton, so it is switched off before the first check that could end the
    // test. The context still holds the state the run worked with, which is what symmetryOn shows.
    mirror->symmetryEnabled = false;
    QVERIFY(engine->context().symmetryOn);

    QVector<QVector3D> tips;
    for (const SupportPart* part : group->parts)
        if (part->type == TopTip)
            tips.push_back(part->start);
    QVERIFY(tips.size() >= 2);
    for (const QVector3D& tip : qAsConst(tips)) {
        const QVector3D image = engine->context().mirrorPoint(tip);
        const bool paired = std::any_of(tips.cbegin(), tips.cend(),
                                        [&](const QVector3D& t) { return t.distanceToPoint(image) < 0.01f; });
        QVERIFY2(paired, qPrintable(QStringLiteral("%1 %2 %3").arg(tip.x()).arg(tip.y()).arg(tip.z())));
    }
}

void TestAutoSupportRun::undoTakesBackTheWholeRun()
{
    QVERIFY(generate(MeshGenerators::sphere(5.0f, 24, 32), 5.0f, false));
    QVERIFY(!group->parts.isEmpty());
    // A single step has to empty the group, so the run must be recorded as one entry however many
    // parts it made.
    SupportSet::getInstance()->undo();
    QVERIFY(group->parts.isEmpty());
    SupportSet::getInstance()->redo();
    QVERIFY(!group->parts.isEmpty());
}

void TestAutoSupportRun::runCancelledAtTips_()
{
    model = addModel(OverhangModels::tShape(), 3.0f);
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    QVERIFY(group && group->engine);
    // The direct connection sets the flag inside the emit, before the run goes on; a queued one
    // would arrive after exec() had returned. The connection outlives this helper, and callers
    // must drop it before they run the group again.
    connect(group, &Job::pogressSig, this, [this](float value) {
        if (value >= 0.58f)
            group->cancelRequested = true;
    }, Qt::DirectConnection);
    group->engine->preprocess(group->modelId, nullptr);
    group->prepareAutoSupportRun(false);
    group->exec();
    QVERIFY(group->parts.isEmpty());
}

void TestAutoSupportRun::cancelledRunLeavesTheSceneAsItWas()
{
    runCancelledAtTips_();
    // A failed QVERIFY returns from the helper alone, so the caller has to look for the failure
    // itself before it uses model and group.
    if (QTest::currentTestFailed())
        return;
    const QVector3D position = model->_m_position;
    const float lift = model->_m_lift;
    // The model is prepared again on the job queue, not in the slot.
    QMutex seenMutex;
    QThread* preparedOn = nullptr;
    // Connected directly, the lambda runs on the thread that starts the job, and that thread is
    // what it records. This is why preparedOn is guarded by a mutex, and why the connection is cut
    // before these locals go out of scope.
    connect(JobSequence::getInstance(), &JobSequence::jobStartedSig, this, [&](Job* job) {
        if (job->name != QLatin1String("supportPrepare"))
            return;
        QMutexLocker lock(&seenMutex);
        preparedOn = QThread::currentThread();
    }, Qt::DirectConnection);
    group->supportAddDone_Slot(group);
    disconnect(group, &Job::pogressSig, this, nullptr);
    // The slot has to take the request back, or the next run of the same group would be cancelled
    // at once.
    QVERIFY(!group->cancelRequested);
    QVERIFY(group->parts.isEmpty());
    QCOMPARE(model->_m_position, position);
    QCOMPARE(model->_m_lift, lift);
    QTRY_VERIFY(group->engine->isPrepared());
    QTRY_COMPARE(JobSequence::getInstance()->countJobs(QStringLiteral("supportPrepare"), true), 0);
    disconnect(JobSequence::getInstance(), &JobSequence::jobStartedSig, this, nullptr);
    {
        QMutexLocker lock(&seenMutex);
        QVERIFY(preparedOn && preparedOn != QThread::currentThread());
    }
    // The same group supports the model afterwards.
    run(group, false);
    QVERIFY(!group->parts.isEmpty());
}

void TestAutoSupportRun::cancelledRunIsPreparedAgainAfterTheSlotReleasedItsData()
{
    runCancelledAtTips_();
    if (QTest::currentTestFailed())
        return;
    disconnect(group, &Job::pogressSig, this, nullptr);
    // A listener of the slot's signals that takes its time: a preparing job
    // queued before it is let run to its end meanwhile. Were the slot to
    // release the run's data after queuing the job, the two would work on
    // that data at once, and here the release would undo the preparing.
    bool waited = false;
    // The lambda runs inside the slot's emit and holds the slot there while a preparing job is
    // queued or running. The deadline of 5 seconds keeps a stuck queue from hanging the test.
    connect(group, &Job::infoSig, this, [&waited] {
        QDeadlineTimer deadline(5000);
        JobSequence* queue = JobSequence::getInstance();
        while (queue->countJobs(QStringLiteral("supportPrepare"), true) > 0 && !deadline.hasExpired()) {
            waited = true;
            QThread::msleep(1);
        }
    }, Qt::DirectConnection);
    group->supportAddDone_Slot(group);
    disconnect(group, &Job::infoSig, this, nullptr);
    QVERIFY2(!waited, "the model was prepared again while the slot still held the run's data");
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    QVERIFY(group->engine->isPrepared());
    // The prepared flag alone would not show that the data is there, so the point tree is looked
    // at as well.
    QVERIFY2(engine()->context().pointTree, "the preparing was undone by the slot");
}

void TestAutoSupportRun::enhancedRunReinforcesTallPillars()
{
    // Unbraced pillars 30 tall under the bar of a T.
    SupportPara* para = SupportPara::getInstance();
    para->supportCrossWidth = 0.0;
    QVERIFY(generate(OverhangModels::tShape(), 25.0f, false));
    // Counts upright pillars of at least 20, measured from start down to end, so that short
    // pillars do not blur the comparison between the two runs.
    auto pillarsOver20 = [this] {
        int n = 0;
        for (const SupportPart* part : group->parts)
            n += group->isVerticalPillar(part) && part->start.z() - part->end.z() >= 20.0f ? 1 : 0;
        return n;
    };
    const int plain = group->parts.size();
    const int tall = pillarsOver20();
    QVERIFY(tall > 0);
    SupportSet::getInstance()->clearAll();
    group->clearParts();
    para->supportEnhancedAutomaticEnable = true;
    run(group, false);
    // Each tall pillar gets a support beside it, braced to it.
    QVERIFY(group->parts.size() > plain);
    QVERIFY(pillarsOver20() > tall);
    AddSupportCtx probe;
    probe.model = model;
    // The added pillars stand beside the first ones and could run into the stem, so pillars are
    // probed over their full length, without trimming the ends.
    for (const SupportPart* part : group->parts)
        if (part->type == Pillar)
            QVERIFY(!probe.segmentCollides(part->start, part->end, 0.01f, 1));
}

void TestAutoSupportRun::bracesBetweenTwoPillars_data()
{
    QTest::addColumn<QVector2D>("offset");
    QTest::addColumn<bool>("crossed");
    QTest::newRow("2 apart along x") << QVector2D(2, 0) << false;
    QTest::newRow("4 apart along a diagonal") << QVector2D(2.828427f, 2.828427f) << true;
}

void TestAutoSupportRun::bracesBetweenTwoPillars()
{
    QFETCH(QVector2D, offset);
    QFETCH(bool, crossed);
    SupportPara* para = SupportPara::getInstance();
    para->supportMiddleDiameter = 1.0;
    // Far from the model, so that no brace meets it.
    model = addModel(OverhangModels::tShape(), 0.0f);
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    group->engine->preprocess(group->modelId, nullptr);
    const QVector3D top1(60, 60, 30), bottom1(60, 60, 0);
    const QVector3D top2 = top1 + QVector3D(offset, 0), bottom2 = bottom1 + QVector3D(offset, 0);
    zqAddSupport::Plans plans;
    // linkPillars() fills in plans and leaves the group alone, so the braces can be checked
    // without building parts.
    engine()->linkPillars(top1, bottom1, top2, bottom2, true, plans);
    QVERIFY(plans.size() >= 2);
    int rising = 0;
    for (const SupPartPlan& plan : plans) {
        QCOMPARE(int(plan.kind), int(SupPartPlan::Strut));
        // 45-degree struts between the two pillars, above the floor.
        QCOMPARE(std::fabs(plan.start.z() - plan.end.z()), offset.length());
        QVERIFY(std::min(plan.start.z(), plan.end.z()) > bottom1.z() + float(para->supportMiddleDiameter));
        // With tops at 30 no strut may reach above 29.85; the last term allows for float rounding.
        // The check before it keeps both ends above 1, the diameter over the pillars' feet.
        QVERIFY(std::max(plan.start.z(), plan.end.z()) <= top1.z() - 0.15f + 1e-4f);
        if (plan.start.z() < plan.end.z())
            ++rising;
    }
    // An X brace pairs every strut with one rising the other way.
    QCOMPARE(rising > 0, crossed);
    if (crossed)
        QCOMPARE(rising * 2, int(plans.size()));
}

void TestAutoSupportRun::singlePlacement_data()
{
    QTest::addColumn<float>("above");
    QTest::addColumn<bool>("built");
    // The bar's underside lies 10 above the plate.
    QTest::newRow("under the bar") << 10.0f << true;
    QTest::newRow("closer to the plate than a tip") << 1.5f << false;
}

void TestAutoSupportRun::singlePlacement()
{
    QFETCH(float, above);
    QFETCH(bool, built);
    model = addModel(OverhangModels::tShape(), 0.0f);
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    group->engine->preprocess(group->modelId, nullptr);
    // 1.5 in from the low x side of the box and halfway along y, which is under one arm of the bar
    // and clear of the stem.
    const QVector3D point(model->_m_boxMin.x() + 1.5f, (model->_m_boxMin.y() + model->_m_boxMax.y()) / 2,
                          model->_m_boxMin.z() + above);
    QCOMPARE(engine()->placeSupportAt(point, QVector3D(0, 0, -1), true, false), built);
    bool tip = false, pillar = false;
    for (const SupportPart* part : group->parts) {
        if (part->type == TopTip) {
            tip = true;
            QVERIFY((part->start - point).length() < 0.5f);
        }
        pillar = pillar || part->type == Pillar;
    }
    // A refused placement must leave neither a tip nor a pillar behind, so both are compared with
    // the expected result.
    QCOMPARE(tip, built);
    QCOMPARE(pillar, built);
}

void TestAutoSupportRun::directionLimit_data()
{
    QTest::addColumn<QVector3D>("normal");
    QTest::addColumn<QVector3D>("expected");
    QTest::newRow("straight down") << QVector3D(0, 0, -1) << QVector3D(0, 0, -1);
    // The heading (0.6, 0.8) has length 1, so only the tilt should change: about (0.52, 0.69,
    // -0.5) becomes (0.42, 0.57, -0.71), with the heading kept. The row within the cone is 30
    // degrees off and must come back as it went in.
    const float s60 = std::sin(float(M_PI / 3)), c60 = std::cos(float(M_PI / 3));
    const float k = std::sqrt(0.5f);
    QTest::newRow("60 degrees off, tilted to 45") << QVector3D(s60 * 0.6f, s60 * 0.8f, -c60)
                                                  << QVector3D(k * 0.6f, k * 0.8f, -k);
    QTest::newRow("within the cone") << QVector3D(0.5f, 0, -std::sqrt(0.75f)) << QVector3D(0.5f, 0, -std::sqrt(0.75f));
    // A face looking straight up has no heading: straight down is used.
    QTest::newRow("straight up") << QVector3D(0, 0, 1) << QVector3D(0, 0, -1);
}

void TestAutoSupportRun::directionLimit()
{
    QFETCH(QVector3D, normal);
    QFETCH(QVector3D, expected);
    const QVector3D limited = SingleSupportPlacer::limitDirToAngle(normal, 45.0);
    QVERIFY2((limited - expected).length() < 1e-5f,
             qPrintable(QStringLiteral("%1 %2 %3").arg(limited.x()).arg(limited.y()).arg(limited.z())));
}

void TestAutoSupportRun::raftRecordRestoreRejectsBadValues_data()
{
    QTest::addColumn<float>("bad");
    QTest::addColumn<bool>("taken");
    QTest::newRow("all values in range") << 2.0f << true;
    QTest::newRow("not a number") << float(NAN) << false;
    QTest::newRow("an empty box") << FLT_MAX << false;
    QTest::newRow("just outside") << 1.0001e6f << false;
}

void TestAutoSupportRun::raftRecordRestoreRejectsBadValues()
{
    QFETCH(float, bad);
    QFETCH(bool, taken);
    model = addModel(OverhangModels::tShape(), 0.0f);
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    group->raftBox.setRange(-1, 1, -1, 1);
    group->raftThickness = 0.5f;
    // Five floats with the box's upper y at index 3 and the thickness last. One bad value refuses
    // the whole record: the thickness of 1.5 is valid in each row, yet the group keeps 0.5 when
    // bad is refused.
    const float block[5] = {-3, 3, -4, bad, 1.5f};
    // The group is returned in either case, so the result does not tell whether the values were
    // taken.
    QCOMPARE(engine()->restoreRaftFootprint(model->_m_id, block), group);
    QCOMPARE(group->raftBox.maxY, taken ? bad : 1.0f);
    QCOMPARE(group->raftThickness, taken ? 1.5f : 0.5f);
    int size = 0;
    const std::unique_ptr<float[]> record = engine()->raftFootprintRecord(model->_m_id, size);
    // The size is in bytes: five floats of four bytes each. The record is written from the group's
    // present state, so after a refusal it holds the old box.
    QCOMPARE(size, 20);
    QCOMPARE(record[3], group->raftBox.maxY);
}

QTEST_MAIN(TestAutoSupportRun)
#include "tst_AutoSupportRun.moc"
