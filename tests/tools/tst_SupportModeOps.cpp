#include <QTest>

#include <QSemaphore>

#include <atomic>
#include <memory>

#include "common/TypedMoves.h"
#include "common/PatientWaits.h"
#include "common/SceneModels.h"

#include "core/Model.h"
#include "jobs/JobSequence.h"
#include "scene/CurrentModelPara.h"
#include "scene/ModelHintData.h"
#include "support/AutoSupportPort.h"
#include "support/CrossingGrid.h"
#include "support/SupportEditPicking.h"
#include "support/SupportEngine.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"
#include "tools/AutoSupplementJob.h"
#include "tools/AutoSupplementOp.h"
#include "tools/support/Scene.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

// The operations that ready models for support editing and rebuild rafts.
class TestSupportModeOps : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void switchLiftsAndPreparesSelectedModels();
    void switchBuildsSupportPointGridOfShownSelectedModels_data();
    void switchBuildsSupportPointGridOfShownSelectedModels();
    void switchPreparesWhileTheHeightIsTyped();
    void switchPreparesWhileAnotherModelIsHiddenAndShown();
    void switchKeepsThePlatformLevelOfTheRaisedLift();
    void switchTakesTheRaftOutlinesWhereTheRaftWasBuilt();
    void raftShapeRebuildsOrRemovesTheRaft_data();
    void raftShapeRebuildsOrRemovesTheRaft();
    void raftShapeReseatsPillarsStandingOnTheGround_data();
    void raftShapeReseatsPillarsStandingOnTheGround();
    void raftShapeRebuildsWhileTheHeightIsTyped();
    void raftShapeReseatsPillarsWhileTheModelsAreMoved();
    void raftShapeRebuildsWhileTheModelIsCopied();
    void raftShapeRebuildsWhileTheHubGizmoIsLetGo();
    void supplementTakesContactsOfExistingTips_data();
    void supplementTakesContactsOfExistingTips();
    void supplementDeterminesAroundExistingContacts();
    void supplementRunsWhileAnotherModelIsHiddenAndShown();
    void realTimePointsLieOnTheUnderside();

private:
    int raftPieces_(SupportGroup* group) const;
    // Runs the operation on the shown box while heights are typed for it
    // until the jobs are done; the number of moves typed, or -1 when the jobs
    // never ended.
    int typeHeightsDuring_(const QString& operation, bool flag);
    // A second box, selected, for its eye to be clicked while a job runs.
    Model* addOtherSelectedBox_();
    // A pillar with its foot and base standing on the box's platform level.
    SupportPart* addPillarOnTheGround_(SupportGroup* group);
    // Enters support mode and waits until it is ready: the box's group, or
    // null when the jobs never ended.
    SupportGroup* enterSupportMode_();
    static AutoSupplementOp* supplementOp_();
    Model* box = nullptr;
};

void TestSupportModeOps::init()
{
    scene::clear();
    box = scene::addBox(QVector3D(10, 10, 10));
    box->_m_selected = true;
    SupportPara* para = SupportPara::getInstance();
    para->raftShape = "None";
    para->raftThickness = 0.5;
    para->raftHeight = 2.0;
    para->raftAngle = 45.0;
    para->raftAreaRatio = 100.0;
    para->supportMiddleDiameter = 1.0;
    para->zLiftHeightInSupportMode = 5.0;
    para->supportBottomShape = "Cone";
    para->supportBottomThickness = 0.5;
    para->supportTipLength = 1.0;
}

void TestSupportModeOps::cleanup()
{
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    scene::clear();
}

int TestSupportModeOps::raftPieces_(SupportGroup* group) const
{
    QMutexLocker lock(&group->mutex);
    int count = 0;
    for (const SupportPart* part : group->parts)
        count += part->type == RaftPiece ? 1 : 0;
    return count;
}

int TestSupportModeOps::typeHeightsDuring_(const QString& operation, bool flag)
{
    WindowOpPara::getInstance()->currentModel = box;
    CurrentModelPara::getInstance()->updateCurrentModel(box);
    TypedMoves typing("z", 3, 4);
    ToolsProxy::getInstance()->doOperation(operation, "", "", flag);
    typing.start();
    const bool idle = QTest::qWaitFor([] { return JobSequence::getInstance()->isIdle(); }, kPatientWaitMs);
    typing.stop();
    CurrentModelPara::getInstance()->forgetShownModel();
    WindowOpPara::getInstance()->currentModel = nullptr;
    return idle ? typing.count() : -1;
}

SupportGroup* TestSupportModeOps::enterSupportMode_()
{
    ToolsProxy::getInstance()->doOperation("switchToSupMode", "", "", false);
    if (!QTest::qWaitFor([] { return JobSequence::getInstance()->isIdle(); }, kPatientWaitMs))
        return nullptr;
    return SupportSet::getInstance()->findSupportGroup(box->_m_id);
}

AutoSupplementOp* TestSupportModeOps::supplementOp_()
{
    return qobject_cast<AutoSupplementOp*>(ToolsProxy::getInstance()->getTool("autoSupplement"));
}

Model* TestSupportModeOps::addOtherSelectedBox_()
{
    Model* other = scenemodels::addBox(QVector3D(5, 5, 5), 30, 0, QStringLiteral("other.stl"));
    other->_m_selected = true;
    return other;
}

SupportPart* TestSupportModeOps::addPillarOnTheGround_(SupportGroup* group)
{
    const float platform = -box->_m_position.z() - box->_m_lift;
    group->platformLevel = platform;
    const QVector3D top(1, 1, platform + 3), pillarEnd(1, 1, platform + 2);
    auto* pillar = new SupportPart(Pillar, top, pillarEnd, 0.5f, 0.5f);
    group->appendPart(pillar);
    group->appendPart(new SupportPart(PillarFoot, pillarEnd, {1, 1, platform + 1.5f}, 0.5f, 1.0f));
    group->appendPart(new SupportPart(Base, {1, 1, platform + 1.5f}, {1, 1, platform + 1}, 1.0f, 1.0f));
    return pillar;
}

void TestSupportModeOps::switchLiftsAndPreparesSelectedModels()
{
    Model* other = scene::addBox(QVector3D(5, 5, 5), 30, 0); // not selected, no supports
    ToolsProxy::getInstance()->doOperation("switchToSupMode", "", "", false);
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    SupportGroup* group = SupportSet::getInstance()->findSupportGroup(box->_m_id);
    QVERIFY(group);
    QCOMPARE(box->_m_lift, 5.0f);
    QVERIFY(group->engine && group->engine->isPrepared());
    QCOMPARE(group->platformLevel, -box->_m_position.z() - 5.0f);
    QCOMPARE(other->_m_lift, 0.0f);
}

void TestSupportModeOps::switchBuildsSupportPointGridOfShownSelectedModels_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("gridBuilt");
    QTest::newRow("selected and shown") << true << true << true;
    QTest::newRow("selected but hidden") << true << false << false;
    QTest::newRow("not selected") << false << true << false;
}

// The tip contact search finds the underside of the box in the grid: the
// column through its middle holds the open space below it (kind 1) ending at
// the bottom face, and the box's inside (kind 2) above.
void TestSupportModeOps::switchBuildsSupportPointGridOfShownSelectedModels()
{
    QFETCH(bool, selected);
    QFETCH(bool, visible);
    QFETCH(bool, gridBuilt);
    box->_m_selected = selected;
    box->_m_visible = visible;
    ToolsProxy::getInstance()->doOperation("switchToSupMode", "", "", false);
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    SupportGroup* group = SupportSet::getInstance()->findSupportGroup(box->_m_id);
    QVERIFY(group && group->engine);
    const std::shared_ptr<const CrossingGrid> grid = group->engine->crossingGrid();
    QCOMPARE(bool(grid), gridBuilt);
    if (!grid)
        return;
    const int cell = grid->cellOf(0.0f, 0.0f);
    QVERIFY(grid->validCell(cell));
    const std::vector<CrossingRecord>& column = grid->cells[size_t(cell)];
    QVERIFY(column.size() >= 2);
    QCOMPARE(int(column[0].kind), 1);
    QVERIFY(qAbs(column[0].highZ - box->_m_boxMin.z()) < 0.01f);
    QCOMPARE(int(column[1].kind), 2);
    QVERIFY(qAbs(column[1].highZ - box->_m_boxMax.z()) < 0.01f);
    QVERIFY(!group->busy);
}

// The user may type a new height for the model while support mode is
// entered; the job reads the model's place to prepare the engine, lifts the
// model over its new raft and builds the raft at platform level.
void TestSupportModeOps::switchPreparesWhileTheHeightIsTyped()
{
    SupportPara::getInstance()->raftShape = "Skate";
    const int moves = typeHeightsDuring_("switchToSupMode", false);
    QVERIFY(moves >= 0);
    SupportGroup* group = SupportSet::getInstance()->findSupportGroup(box->_m_id);
    QVERIFY(group && group->engine && group->engine->isPrepared());
    QCOMPARE(raftPieces_(group), 1);
    if (moves == 0)
        QSKIP("No move came while support mode was entered");
}

// The user may hide and show a model in the list while support mode is
// entered; the job reads which models are shown to pick those it prepares.
void TestSupportModeOps::switchPreparesWhileAnotherModelIsHiddenAndShown()
{
    EyeClicks clicks(addOtherSelectedBox_());
    ToolsProxy::getInstance()->doOperation("switchToSupMode", "", "", false);
    clicks.start();
    const bool idle = QTest::qWaitFor([] { return JobSequence::getInstance()->isIdle(); }, kPatientWaitMs);
    clicks.stop();
    QVERIFY(idle);
    SupportGroup* group = SupportSet::getInstance()->findSupportGroup(box->_m_id);
    QVERIFY(group && group->engine && group->engine->isPrepared());
    QCOMPARE(box->_m_lift, 5.0f);
    if (clicks.count() == 0)
        QSKIP("No click came while support mode was entered");
}

// A raft thicker than the support-mode lift raises the model over it; the
// group's platform level, which the editor falls back on, and the level the
// editor's picks use both follow the raised lift.
void TestSupportModeOps::switchKeepsThePlatformLevelOfTheRaisedLift()
{
    SupportPara* para = SupportPara::getInstance();
    para->raftShape = "Skate";
    para->raftThickness = 8.0;
    para->raftHeight = 9.0;
    ToolsProxy::getInstance()->doOperation("switchToSupMode", "", "", false);
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    SupportGroup* group = SupportSet::getInstance()->findSupportGroup(box->_m_id);
    QVERIFY(group);
    QCOMPARE(box->_m_lift, 8.0f);
    const float raised = -box->_m_position.z() - 8.0f;
    QCOMPARE(SupportEditPicking::platformHeight(group), raised);
    QCOMPARE(group->platformLevel, raised);
    QCOMPARE(raftPieces_(group), 1);
}

namespace {

// Holds the support-mode entry job once the models are prepared and their
// rafts built, when its progress starts again for the support points, until
// released: a height typed then comes between the raft and its outlines.
struct SupportPointsHold : QObject
{
    QSemaphore reached, release;
    std::atomic<bool> prepared{false}, held{false};

    SupportPointsHold()
    {
        connect(JobSequence::getInstance(), &JobSequence::jobStartedSig, this, [this](Job* job) {
            if (job->name != QLatin1String("switchToSupModeJob"))
                return;
            connect(job, &Job::pogressSig, this, [this](float value) {
                if (value >= 1.0f)
                    prepared = true;
                else if (prepared && !held.exchange(true)) {
                    reached.release();
                    release.acquire();
                }
            }, Qt::DirectConnection);
        }, Qt::DirectConnection);
    }
    ~SupportPointsHold() override
    {
        disconnect(JobSequence::getInstance(), nullptr, this, nullptr);
        release.release();
    }
};

} // namespace

// A height typed once the raft is built moves the model and its raft
// together; the outlines of the raft's foot are still found.
void TestSupportModeOps::switchTakesTheRaftOutlinesWhereTheRaftWasBuilt()
{
    SupportPara::getInstance()->raftShape = "Skate";
    scene::makeCurrent(box);
    SupportPointsHold hold;
    ToolsProxy::getInstance()->doOperation("switchToSupMode", "", "", false);
    const bool reached = QTest::qWaitFor([&hold] { return hold.reached.tryAcquire(); }, kPatientWaitMs);
    if (reached)
        ToolsProxy::getInstance()->doOperation("transform", "z", "10", false);
    hold.release.release();
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    CurrentModelPara::getInstance()->forgetShownModel();
    WindowOpPara::getInstance()->currentModel = nullptr;
    QVERIFY(reached);
    QCOMPARE(box->_m_lift, 10.0f);
    SupportGroup* group = SupportSet::getInstance()->findSupportGroup(box->_m_id);
    QVERIFY(group);
    QCOMPARE(raftPieces_(group), 1);
    QVERIFY(!group->raftOutlines.empty());
}

void TestSupportModeOps::raftShapeRebuildsOrRemovesTheRaft_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("pieces");
    QTest::newRow("skate") << "Skate" << 1;
    QTest::newRow("none") << "None" << 0;
}

void TestSupportModeOps::raftShapeRebuildsOrRemovesTheRaft()
{
    QFETCH(QString, shape);
    QFETCH(int, pieces);
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(box->_m_id);
    scene::addSupport(box);
    // An old raft of another shape goes first.
    group->appendPart(new SupportPart(RaftPiece, {0, 0, -1e8f}, {0, 0, -1e9f}, 1, 1));
    group->appendPart(new SupportPart(RaftPiece, {0, 0, -1e8f}, {0, 0, -1e9f}, 1, 1));
    SupportPara::getInstance()->raftShape = shape;
    ToolsProxy::getInstance()->doOperation("updateRaftShape", "", "", true);
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    QCOMPARE(raftPieces_(group), pieces);
    QCOMPARE(group->raftBox.isEmpty(), pieces == 0);
    QVERIFY(group->parts.size() > pieces); // the support stays
}

void TestSupportModeOps::raftShapeReseatsPillarsStandingOnTheGround_data()
{
    QTest::addColumn<bool>("onJoint");
    QTest::newRow("pillar, foot and base on the ground") << false;
    QTest::newRow("pillar ending on a joint") << true;
}

// A pillar whose foot stood on an old platform level is rebuilt down to the
// current one; a pillar that ends on another support is left as it is.
void TestSupportModeOps::raftShapeReseatsPillarsStandingOnTheGround()
{
    QFETCH(bool, onJoint);
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(box->_m_id);
    box->_m_lift = 3.0f;
    const float platform = -box->_m_position.z() - box->_m_lift;
    group->platformLevel = platform;
    const QVector3D top(1, 1, platform + 3);
    const QVector3D pillarEnd(1, 1, platform + 2);
    SupportPart* pillar = new SupportPart(Pillar, top, pillarEnd, 0.5f, 0.5f);
    group->appendPart(pillar);
    if (onJoint) {
        group->appendPart(new SupportPart(Joint, pillarEnd + QVector3D(0, 0, 0.5f), pillarEnd - QVector3D(0, 0, 0.5f),
                                          0.5f, 0.5f));
    } else {
        group->appendPart(new SupportPart(PillarFoot, pillarEnd, {1, 1, platform + 1.5f}, 0.5f, 1.0f));
        group->appendPart(new SupportPart(Base, {1, 1, platform + 1.5f}, {1, 1, platform + 1}, 1.0f, 1.0f));
    }
    const int partsBefore = group->parts.size();
    SupportPara::getInstance()->raftShape = "None";
    ToolsProxy::getInstance()->doOperation("updateRaftShape", "", "", true);
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());

    QMutexLocker lock(&group->mutex);
    if (onJoint) {
        QCOMPARE(group->parts.size(), partsBefore);
        QVERIFY(group->parts.contains(pillar));
        return;
    }
    float lowest = top.z();
    bool oldFootLeft = false;
    for (const SupportPart* part : group->parts) {
        lowest = qMin(lowest, qMin(part->start.z(), part->end.z()));
        oldFootLeft = oldFootLeft || qAbs(part->end.z() - (platform + 1)) < 0.001f;
    }
    QVERIFY(!oldFootLeft);
    QVERIFY2(qAbs(lowest - platform) < 0.01f, qPrintable(QString("lowest %1, platform %2").arg(lowest).arg(platform)));
    bool rebuiltFromTop = false;
    for (const SupportPart* part : group->parts)
        rebuiltFromTop = rebuiltFromTop || (part->type == Pillar && part->start == top);
    QVERIFY(rebuiltFromTop);
}

// The user may type a new height for the model while its raft is rebuilt;
// the job reads the model's place to set the raft and the pillars' feet.
void TestSupportModeOps::raftShapeRebuildsWhileTheHeightIsTyped()
{
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(box->_m_id);
    scene::addSupport(box);
    SupportPara::getInstance()->raftShape = "Skate";
    const int moves = typeHeightsDuring_("updateRaftShape", true);
    QVERIFY(moves >= 0);
    QCOMPARE(raftPieces_(group), 1);
    if (moves == 0)
        QSKIP("No move came while the raft was rebuilt");
}

// The user may type a new height for the model and hide and show another
// while the raft is rebuilt; a pillar standing on the ground is rebuilt from
// its top down to the platform level the raft was built at.
void TestSupportModeOps::raftShapeReseatsPillarsWhileTheModelsAreMoved()
{
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(box->_m_id);
    const QVector3D top = addPillarOnTheGround_(group)->start;
    SupportPara::getInstance()->raftShape = "Skate";
    EyeClicks clicks(addOtherSelectedBox_());
    clicks.start();
    const int moves = typeHeightsDuring_("updateRaftShape", true);
    clicks.stop();
    QVERIFY(moves >= 0);
    QCOMPARE(raftPieces_(group), 1);
    QMutexLocker lock(&group->mutex);
    float lowest = top.z();
    bool rebuiltFromTop = false;
    for (const SupportPart* part : group->parts) {
        if (part->type == RaftPiece)
            continue;
        lowest = qMin(lowest, qMin(part->start.z(), part->end.z()));
        rebuiltFromTop = rebuiltFromTop || (part->type == Pillar && part->start == top);
    }
    QVERIFY(rebuiltFromTop);
    // The foot stands on the raft's floor, within its thickness.
    QVERIFY2(lowest >= group->platformLevel - 0.01f && lowest <= group->platformLevel + 0.51f,
             qPrintable(QString("lowest %1, platform %2").arg(lowest).arg(group->platformLevel)));
    if (moves == 0 || clicks.count() == 0)
        QSKIP("No move or click came while the raft was rebuilt");
}

// The user may copy the model while its raft is rebuilt: each copy reads the
// group's parts and raft records as the job hands it the new raft, and a
// copy made after the job takes the raft that was built.
void TestSupportModeOps::raftShapeRebuildsWhileTheModelIsCopied()
{
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(box->_m_id);
    addPillarOnTheGround_(group);
    SupportPara::getInstance()->raftShape = "Skate";
    auto copyOf = [group] {
        auto copy = std::make_unique<SupportGroup>(-1);
        copy->copySupportsFrom(group);
        return copy;
    };
    RepeatedInput copies([&copyOf](int) { copyOf(); });
    copies.start();
    const int moves = typeHeightsDuring_("updateRaftShape", true);
    copies.stop();
    QVERIFY(moves >= 0);
    const std::unique_ptr<SupportGroup> last = copyOf();
    QCOMPARE(raftPieces_(last.get()), 1);
    QVERIFY(!last->raftBox.isEmpty());
    QCOMPARE(last->raftThickness, group->raftThickness);
    if (copies.count() == 0)
        QSKIP("No copy came while the raft was rebuilt");
}

// A press in the editor lets go of the hub gizmo of another model's joint
// while the raft is rebuilt: the search for the joint walks every group's
// parts as the job replaces them, and the joint loses its highlight.
void TestSupportModeOps::raftShapeRebuildsWhileTheHubGizmoIsLetGo()
{
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(box->_m_id);
    addPillarOnTheGround_(group);
    SupportPara::getInstance()->raftShape = "Skate";
    // Not selected: the job leaves its group alone.
    Model* other = scene::addBox(QVector3D(5, 5, 5), 30, 0);
    SupportGroup* otherGroup = SupportSet::getInstance()->getSupportGroup(other->_m_id);
    auto* joint = new SupportPart(Joint, {5, 5, 1}, {5, 5, 0.5f}, 0.5f, 0.5f);
    otherGroup->appendPart(joint);
    SupportSet* editor = SupportSet::getInstance();
    RepeatedInput presses([editor, joint, otherGroup](int) {
        joint->setHighlighted(0x123456);
        editor->setGizmoJoint(joint, otherGroup);
        editor->forgetHubGizmoJoint();
    });
    presses.start();
    const int moves = typeHeightsDuring_("updateRaftShape", true);
    presses.stop();
    QVERIFY(moves >= 0);
    QCOMPARE(raftPieces_(group), 1);
    QVERIFY(!editor->hubGizmoJoint());
    QVERIFY(!joint->isHighlighted());
    if (presses.count() == 0)
        QSKIP("No press came while the raft was rebuilt");
}

void TestSupportModeOps::supplementTakesContactsOfExistingTips_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("companion");
    QTest::addColumn<bool>("contact");
    QTest::newRow("tip with its ball") << int(TopTip) << int(TopBall) << true;
    QTest::newRow("tip alone") << int(TopTip) << 0 << true;
    QTest::newRow("small pillar from its joint") << int(SmallPillar) << int(Joint) << true;
    QTest::newRow("pillar") << int(Pillar) << 0 << false;
}

// The part starts just inside the box's underside; the contact is where the
// search from there meets the surface.
void TestSupportModeOps::supplementTakesContactsOfExistingTips()
{
    QFETCH(int, type);
    QFETCH(int, companion);
    QFETCH(bool, contact);
    // Entering support mode readies the model's engine and triangle grid.
    ToolsProxy::getInstance()->doOperation("switchToSupMode", "", "", false);
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    SupportGroup* group = SupportSet::getInstance()->findSupportGroup(box->_m_id);
    QVERIFY(group && group->engine);
    const QVector3D start(1, 2, box->_m_boxMin.z() + 0.1f);
    group->appendPart(new SupportPart(type, start, start - QVector3D(0, 0, 2), 0.2f, 0.4f));
    if (companion)
        group->appendPart(new SupportPart(companion, start + QVector3D(0, 0, 0.3f), start - QVector3D(0, 0, 0.3f),
                                          0.3f, 0.3f));
    const std::vector<QVector3D> contacts = AutoSupplementJob::existingContacts(group);
    QCOMPARE(int(contacts.size()), contact ? 1 : 0);
    if (contact) {
        QVERIFY(qAbs(contacts[0].x() - 1) < 1e-3f && qAbs(contacts[0].y() - 2) < 1e-3f);
        QVERIFY(qAbs(contacts[0].z() - box->_m_boxMin.z()) < 1e-3f);
    }
}

// The existing support counts as supported: a second run no longer puts a
// point where the first run's support now stands.
void TestSupportModeOps::supplementDeterminesAroundExistingContacts()
{
    SupportGroup* group = enterSupportMode_();
    QVERIFY(group);
    AutoSupplementOp* op = supplementOp_();
    QVERIFY(op);
    auto supplement = [&] {
        ToolsProxy::getInstance()->doOperation("autoSupplement", "", "", false);
        QVERIFY(op->busy); // the editor ignores the mouse from here
        QTRY_VERIFY(JobSequence::getInstance()->isIdle());
        QTRY_VERIFY(!op->busy);
    };
    supplement();
    const std::vector<QVector3D> first = AutoSupportPort::instance()->supportPoints(group);
    QVERIFY(first.size() > 1);
    const QVector3D existing = first.front();
    group->appendPart(new SupportPart(TopTip, existing + QVector3D(0, 0, 0.1f), existing - QVector3D(0, 0, 2), 0.2f,
                                      0.4f));
    supplement();
    const std::vector<QVector3D> second = AutoSupportPort::instance()->supportPoints(group);
    QVERIFY(!second.empty());
    for (const QVector3D& p : second)
        QVERIFY2(p.distanceToPoint(existing) > 0.5f,
                 qPrintable(QString("a point at %1,%2 by the existing support").arg(p.x()).arg(p.y())));
}

// The user may hide and show another model in the list while the run adds
// supports; the run reads once which models are shown and selected, and the
// box it started on gets its supports.
void TestSupportModeOps::supplementRunsWhileAnotherModelIsHiddenAndShown()
{
    Model* other = addOtherSelectedBox_();
    SupportGroup* group = enterSupportMode_();
    QVERIFY(group);
    AutoSupplementOp* op = supplementOp_();
    QVERIFY(op);
    EyeClicks clicks(other);
    ToolsProxy::getInstance()->doOperation("autoSupplement", "", "", false);
    clicks.start();
    const bool idle =
        QTest::qWaitFor([op] { return JobSequence::getInstance()->isIdle() && !op->busy; }, kPatientWaitMs);
    clicks.stop();
    QVERIFY(idle);
    QVERIFY(!AutoSupportPort::instance()->supportPoints(group).empty());
    if (clicks.count() == 0)
        QSKIP("No click came while the supports were added");
}

// With the guide lines shown, every point gets its mark.
void TestSupportModeOps::realTimePointsLieOnTheUnderside()
{
    WindowOpPara::getInstance()->isSupportMode = true;
    SupportSet::getInstance()->bShowSupportGuideLine = true;
    ToolsProxy::getInstance()->doOperation("switchToSupMode", "", "", false);
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    SupportGroup* group = SupportSet::getInstance()->findSupportGroup(box->_m_id);
    QVERIFY(group);
    QVERIFY(AutoSupportPort::instance()->supportPoints(group).empty());
    ToolsProxy::getInstance()->doOperation("realTimeSupPnts", "", "", false);
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    const std::vector<QVector3D> points = AutoSupportPort::instance()->supportPoints(group);
    QVERIFY(!points.empty());
    for (const QVector3D& p : points) {
        QVERIFY(qAbs(p.z() - box->_m_boxMin.z()) < 0.01f);
        QVERIFY(qAbs(p.x()) <= 5.0f && qAbs(p.y()) <= 5.0f);
    }
    ModelHintData* hints = ModelHintData::getInstance();
    size_t marks;
    {
        QMutexLocker lock(&hints->mutex);
        marks = hints->record(2, box->_m_id, 0)->slotA.vertices.size();
    }
    SupportSet::getInstance()->bShowSupportGuideLine = false;
    WindowOpPara::getInstance()->isSupportMode = false;
    QCOMPARE(marks, 2 * points.size());
}

QTEST_MAIN(TestSupportModeOps)
#include "tst_SupportModeOps.moc"
