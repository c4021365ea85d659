// Dragging picked supports by hand, one handler at a time on a small support
// built by hand: the geometry after one and two steps, the undo pair of the
// drag, and that undo gives back every part exactly.
#include <QTest>

#include <cmath>

#include "DragTestKit.h"
#include "MeshGenerators.h"
#include "SupportTestKit.h"
#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "jobs/JobSequence.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"

using namespace DragTestKit;

// Each test builds a few parts with add, takes a snapshot, fills in by hand the group fields its
// kind of drag reads, calls pick and a view or hover helper, and then runs the drag step. Tests
// that move something end in releaseAndUndo; tests of refused steps compare the snapshot and
// expect no undo record.
class TestSupportDragging : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init and cleanup around each test function and also around each data row, so no
    // row sees parts left by the row before.
    void init();
    void cleanup();

    void topTipFollowsTheCursor_data();
    void topTipFollowsTheCursor();
    void topTipIgnoresItsOwnSupport();
    void topTipSeenFromBelowPlacesTheSupportAnew();
    void tailTipWithBall();
    void slantedPillarEndStaysInsideItsHost_data();
    void slantedPillarEndStaysInsideItsHost();
    void smallPillarEndFollowsTheModel();
    void tailJointKeepsBranchHeights();
    void hubJointCarriesBranchesAndTips();
    void hubJointStepWithCollisionChangesNothing();
    void gizmoMoveRebuildsEachPillarsOwnTips();
    void pillarDragOnPlatform_data();
    void pillarDragOnPlatform();
    void pillarDragLandsOnModel_data();
    void pillarDragLandsOnModel();
    void pillarDragKeepsHeights();
    void pillarDragFromModelToFreeSpot();
    void smallPillarWithBothJointsIsPickedAgain();
    void noDragDeltaChangesNothing();
    void controllerDragsAndReleases_data();
    void controllerDragsAndReleases();

private:
    // The one size is used for both ends. The order of the add calls fixes the index of a part in
    // group->parts, which matters where a test hovers a support by its index.
    SupportPart* add(int type, const QVector3D& start, const QVector3D& end, float size = 0.2f);
    // Parts picked at the press: highlighted and selected; the drag armed.
    void pick(const QVector<SupportPart*>& chain, int kind);
    // The cursor over the model's top face (z = 10) at xy.
    void hoverTop(float x, float y);
    // Releases the drag and checks its undo pair, then undoes it and
    // compares the parts with before.
    void releaseAndUndo(const std::vector<PartShape>& before);
    int undoCount() const { return int(SupportSet::getInstance()->undoRecords.size()); }

    // These three are set anew by init before each test and point into the shared scene, so a
    // value kept from an earlier test would be stale.
    Model* model = nullptr;
    SupportGroup* group = nullptr;
    ScriptedEngine* engine = nullptr;
};

void TestSupportDragging::init()
{
    // SupportPara is one shared object, so the shapes and sizes are written again for each test;
    // the expected geometry must not hang on values another test left there.
    SupportPara* para = SupportPara::getInstance();
    para->supportDensity = 50;
    para->supportMiddleShape = "Cylinder";
    para->supportMiddleDiameter = 1.0;
    para->supportTipShape = "Cone";
    para->supportCrossWidth = 0.0;
    para->supportTouchTailShape = "Sphere";
    para->supportTouchTailDiameter = 0.6;
    // The mesh is filled and finished before the bounding box is computed from it, and the model
    // joins the ModelSet before its support group is looked up by id below.
    model = new Model("block.stl");
    // The block spans -10..10 in x and y; the tests hover a face at z = 10.
    MeshGenerators::addTo(model->_m_mesh, MeshGenerators::cube(QVector3D(-10, -10, 0), 20));
    model->_m_mesh.finishBuilding();
    model->updateBoundingBox();
    ModelSet::getInstance()->addModel(model);
    model->_m_position = QVector3D();
    model->_m_lift = 0.0f;
    SupportSet* editor = SupportSet::getInstance();
    // Drags are run in the edit state, and the undo list is started afresh so that undoCount
    // begins at 0, which the counts of 1 and 2 in the tests rely on.
    editor->state = "edit";
    editor->initUndoRedoList();
    group = editor->getSupportGroup(model->_m_id);
    // The group's own engine is freed before the scripted one takes its slot. The scripted engine
    // lets a test decide by flags whether a step collides, without real collision geometry.
    delete group->engine;
    engine = new ScriptedEngine;
    group->engine = engine;
    engine->model = model;
    group->platformLevel = 0.0f;
    ViewStatePort* view = ViewStatePort::instance();
    view->hoveredModel = model;
    view->isHoverModel = true;
    // An index of -1 means nothing is under the cursor. Tests that need a hit set it through
    // hoverTop or write the view fields themselves.
    view->hoveredFaceIndex = -1;
    view->hoveredSupportIndex = -1;
}

// The editor is shared by all tests, so its drag kind, armed flag, gizmo part, edit target,
// highlights and undo records are reset here. Pointers to parts are dropped before clearScene runs
// at the end.
void TestSupportDragging::cleanup()
{
    SupportSet* editor = SupportSet::getInstance();
    editor->dragKind = 0;
    editor->dragArmed = false;
    editor->bMagneticAttraction = false;
    editor->gizmoPart = nullptr;
    editor->resetEditTarget();
    editor->highlightParts.clear();
    editor->clearUndoRedoList();
    // Part changes start jobs that read the model; it goes once they ran.
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    SupportTestKit::clearScene();
}

SupportPart* TestSupportDragging::add(int type, const QVector3D& start, const QVector3D& end, float size)
{
    auto* part = new SupportPart(type, start, end, size, size);
    group->parts.append(part);
    return part;
}

// The order of the chain matters, since tests read the main part back from selection[0]. The kinds
// used here are 1 for a top tip, 2 for a tail tip, 3 for a pillar, 4 for a base, 5 for a foot, 6
// for a hub joint, 9 for a tail joint, 11 for a small pillar and 14 for the end of a slanted
// pillar.
void TestSupportDragging::pick(const QVector<SupportPart*>& chain, int kind)
{
    for (SupportPart* p : chain)
        p->setHighlighted(-1);
    group->selection = chain;
    SupportSet* editor = SupportSet::getInstance();
    editor->dragKind = kind;
    editor->dragArmed = true;
}

// The hit is written straight into the view state, with no real picking. The triangle is far
// larger than the points the tests use: at y = 2 it reaches from x = -49 to 49, so a point such as
// (4, 2) lies well inside. Its corners run counter-clockwise seen from above, which agrees with
// the upward normal.
void TestSupportDragging::hoverTop(float x, float y)
{
    ViewStatePort* view = ViewStatePort::instance();
    view->hoveredFaceIndex = 0;
    view->hoveredSupportIndex = -1;
    view->pickPoint = QVector3D(x, y, 10);
    view->pickNormal = QVector3D(0, 0, 1);
    view->hoveredTriangle[0] = QVector3D(-100, -100, 10);
    view->hoveredTriangle[1] = QVector3D(100, -100, 10);
    view->hoveredTriangle[2] = QVector3D(0, 100, 10);
}

// Needs a snapshot taken before the first step and at least one step that changed something, since
// exactly one record must be waiting. A failed check returns from this helper alone and not from
// the test, so tests call it as their last statement.
void TestSupportDragging::releaseAndUndo(const std::vector<PartShape>& before)
{
    SupportSet* editor = SupportSet::getInstance();
    // Steps of one drag leave one record, which waits for its partner.
    QCOMPARE(undoCount(), 1);
    const SupportUndoRecord& first = editor->undoRecords[0];
    QCOMPARE(int(first.kind), int(SupportUndoRecord::partsTakenOut));
    QVERIFY(first.pairedWithNext);
    QVERIFY(!first.pairedWithPrevious);
    // The release writes the partner record with the parts as they now stand. The second record is
    // fetched anew afterwards, because a list that grows may move its elements.
    group->finishEditDrag();
    QCOMPARE(editor->dragKind, 0);
    QCOMPARE(undoCount(), 2);
    const SupportUndoRecord& second = editor->undoRecords[1];
    QCOMPARE(int(second.kind), int(SupportUndoRecord::partsAdded));
    QVERIFY(second.pairedWithPrevious);
    QVERIFY(!second.pairedWithNext);
    const std::vector<PartShape> after = snapshot(*group);
    // One undo call must take back both records of the pair, the added parts and the ones taken
    // out; undoing half of it would leave the support doubled or missing. One redo must likewise
    // bring back the dragged state.
    editor->undo();
    QVERIFY(snapshot(*group) == before);
    editor->redo();
    QVERIFY(snapshot(*group) == after);
}

// ------------------------------------------------------------------ tips

void TestSupportDragging::topTipFollowsTheCursor_data()
{
    // The column name and type must match the QFETCH in the test function, or the test aborts at
    // run time.
    QTest::addColumn<bool>("withBall");
    QTest::newRow("tip alone") << false;
    QTest::newRow("tip with ball") << true;
}

// The tip's inner end stays at (0, 0, 8) while its outer end goes to the cursor, and u points from
// the cursor to that inner end. For x = 3, u is about (-0.832, 0, -0.555), so a lone tip starts
// 0.1 outside the surface at about (3.083, 0, 10.055).
void TestSupportDragging::topTipFollowsTheCursor()
{
    QFETCH(bool, withBall);
    SupportPart* tip = add(TopTip, {0, 0, 10}, {0, 0, 8}, 0.15f);
    // The end size and the touch depth differ from the start size of 0.15, so the checks below
    // would notice a rebuilt tip that mixed them up or fell back to a default.
    tip->sizeEnd = 0.3f;
    tip->touchDepthStart = 0.25f;
    add(Pillar, {0, 0, 8}, {0, 0, 0}, 0.5f);
    SupportPart* ball = withBall ? add(TopBall, {0, 0, 10.2f}, {0, 0, 9.8f}, 0.2f) : nullptr;
    const std::vector<PartShape> before = snapshot(*group);
    group->tipContactOffset = 0.1f;
    pick(withBall ? QVector<SupportPart*>{tip, ball} : QVector<SupportPart*>{tip}, 1);

    // Two steps show that the drag can go on from its own result. The moved tip is read from the
    // selection after each step, because a step may put new parts in place of the picked ones.
    for (float x : {3.0f, 4.0f}) {
        hoverTop(x, 0);
        group->onSelectionDrag();
        // The counts stay the same after both steps: a step replaces parts and must not leave
        // those of the step before in the group.
        QCOMPARE(group->parts.size(), withBall ? 3 : 2);
        QCOMPARE(group->selection.size(), withBall ? 2 : 1);
        const SupportPart* moved = group->selection[0];
        QCOMPARE(moved->type, int(TopTip));
        const QVector3D p(x, 0, 10);
        const QVector3D u = (QVector3D(0, 0, 8) - p).normalized();
        // With a ball the tip starts at the ball's centre. The ball is 0.4 long (10.2 - 9.8) and
        // begins 0.1 outside the surface, so it ends 0.3 inside and its centre lies 0.1 inside, at
        // about (2.917, 0, 9.945) for x = 3.
        const QVector3D start = withBall ? (p - u * 0.1f + p + u * (0.4f - 0.1f)) / 2.0f : p - u * 0.1f;
        QVERIFY(near(moved->start, start));
        QCOMPARE(moved->end, QVector3D(0, 0, 8));
        QCOMPARE(moved->sizeStart, 0.15f);
        QCOMPARE(moved->sizeEnd, 0.3f);
        QCOMPARE(moved->touchDepthStart, 0.25f);
        // The stored tilt is the angle in degrees between the tip's axis and straight up. For x =
        // 3 the axis rises 2 over a sideways run of 3, which gives about 56.3 degrees.
        const double tilt = std::acos(QVector3D::dotProduct((moved->start - moved->end).normalized(),
                                                            QVector3D(0, 0, 1))) * 180.0 / M_PI;
        QVERIFY(std::fabs(moved->tiltAngle - tilt) < 1e-3);
        QVERIFY(moved->isHighlighted());
        if (withBall) {
            const SupportPart* b = group->selection[1];
            QCOMPARE(b->type, int(TopBall));
            QVERIFY(near(b->start, p - u * 0.1f));
            QVERIFY(near(b->end, p + u * 0.3f));
        }
        // editParts holds the parts the drag has put in so far. It must match the chain after the
        // second step too, or the release would record parts that are no longer there.
        QCOMPARE(group->editParts.size(), size_t(withBall ? 2 : 1));
    }
    releaseAndUndo(before);
}

void TestSupportDragging::topTipIgnoresItsOwnSupport()
{
    SupportPart* tip = add(TopTip, {0, 0, 10}, {0, 0, 8});
    SupportPart* pillar = add(Pillar, {0, 0, 8}, {0, 0, 0}, 0.5f);
    const std::vector<PartShape> before = snapshot(*group);
    pick({tip, pillar}, 1);
    ViewStatePort* view = ViewStatePort::instance();
    // Over the support's own pillar, and over nothing at all.
    for (int index : {1, -1}) {
        // Index 1 is the pillar, the second part added. With no model face under the cursor the
        // step has no contact point to move to, so it must neither change the shapes nor open an
        // undo record.
        view->hoveredFaceIndex = -1;
        view->hoveredSupportIndex = index;
        view->pickPoint = QVector3D(0, 0, 5);
        group->onSelectionDrag();
        QVERIFY(snapshot(*group) == before);
        QCOMPARE(undoCount(), 0);
    }
}

// Seen from below, the whole support is set down again at the cursor. Both the tip and the pillar
// must therefore start at the new x, unlike the plain tip drag, where the inner end and the pillar
// stay where they were.
void TestSupportDragging::topTipSeenFromBelowPlacesTheSupportAnew()
{
    SupportPart* tip = add(TopTip, {0, 0, 10}, {0, 0, 8}, 0.15f);
    SupportPart* pillar = add(Pillar, {0, 0, 8}, {0, 0, 0}, 0.5f);
    const std::vector<PartShape> before = snapshot(*group);
    engine->placeGroup = group;
    group->viewFromBelow = true;
    pick({tip, pillar}, 1);
    for (float x : {3.0f, 5.0f}) {
        hoverTop(x, 0);
        group->onSelectionDrag();
        QCOMPARE(group->parts.size(), 2);
        QCOMPARE(group->selection.size(), 2);
        for (const SupportPart* p : group->selection)
            QCOMPARE(p->start.x(), x);
        // Nothing may remain pending after a step; otherwise parts from one placement would be
        // mixed into the next step or into the undo pair.
        QVERIFY(group->pendingAdded.empty());
    }
    releaseAndUndo(before);
}

void TestSupportDragging::tailTipWithBall()
{
    SupportPart* tail = add(TailTip, {2, 0, 10}, {0, 0, 12}, 0.15f);
    SupportPart* ball = add(TailBall, {2, 0, 9.8f}, {2, 0, 10.2f}, 0.3f);
    add(Pillar, {0, 0, 20}, {0, 0, 12}, 0.5f);
    const std::vector<PartShape> before = snapshot(*group);
    group->tailContactOffset = 0.1f;
    pick({tail, ball}, 2);
    // The second step crosses to the other side of the pillar, so the direction has to be worked
    // out afresh from the fixed end.
    for (float x : {3.0f, -2.0f}) {
        hoverTop(x, 1);
        group->onSelectionDrag();
        const QVector3D p(x, 1, 10);
        const QVector3D u = (QVector3D(0, 0, 12) - p).normalized();
        QCOMPARE(group->selection.size(), 2);
        const SupportPart* t = group->selection[0];
        const SupportPart* b = group->selection[1];
        QCOMPARE(t->type, int(TailTip));
        QCOMPARE(b->type, int(TailBall));
        QVERIFY(near(b->start, p - u * 0.1f));
        QVERIFY(near(b->end, p + u * (0.4f - 0.1f)));
        QVERIFY(near(t->start, (b->start + b->end) / 2.0f));
        QCOMPARE(t->end, QVector3D(0, 0, 12));
        // Two highlighted parts after each step means the replaced tail and ball were taken off
        // the editor's list.
        QCOMPARE(int(SupportSet::getInstance()->highlightParts.size()), 2);
    }
    releaseAndUndo(before);
}

// ----------------------------------------------------- slanted and small

void TestSupportDragging::slantedPillarEndStaysInsideItsHost_data()
{
    QTest::addColumn<float>("anchorHeight");
    QTest::addColumn<float>("expected");
    // The level camera's middle ray runs at height 0: the step moves by
    // minus the anchor height.
    QTest::newRow("up beyond the top") << -100.0f << 9.99f;
    QTest::newRow("down beyond the foot") << 100.0f << 2.01f;
    QTest::newRow("within") << 1.0f << 5.0f;
}

// The branch leaves the host at height 6 and the host runs from 10 down to 2. The dragged end may
// slide along the host but must stop 0.01 short of either end: 6 + 100 is held at 9.99 and 6 - 100
// at 2.01, while a step of -1 gives 5.
void TestSupportDragging::slantedPillarEndStaysInsideItsHost()
{
    QFETCH(float, anchorHeight);
    QFETCH(float, expected);
    SupportPart* host = add(Pillar, {0, 0, 10}, {0, 0, 2}, 0.5f);
    SupportPart* branch = add(Pillar, {0, 0, 6}, {5, 0, 1}, 0.3f);
    const std::vector<PartShape> before = snapshot(*group);
    lookLevel();
    group->branchHost = host;
    // False says that the branch meets its host with its start point, so the start slides and the
    // end at (5, 0, 1) must stay put.
    group->branchEndIsEnd = false;
    group->dragAnchor = QVector3D(0, 0, anchorHeight);
    pick({branch}, 14);
    QVector3D delta, hit;
    // The expected delta is measured before the step, because the step moves dragAnchor to the hit
    // point; measured afterwards it would be zero. The anchor moves to the hit even where the end
    // was stopped at its limit.
    QVERIFY(group->dragPlaneDelta(delta, hit));
    group->onSelectionDrag();
    QCOMPARE(group->selection.size(), 1);
    const SupportPart* moved = group->selection[0];
    const float wanted = anchorHeight == 1.0f ? 6.0f + delta.z() : expected;
    QVERIFY(std::fabs(moved->start.z() - wanted) < 1e-3f);
    QCOMPARE(moved->start.toVector2D(), QVector2D(0, 0));
    QCOMPARE(moved->end, QVector3D(5, 0, 1));
    QVERIFY(near(group->dragAnchor, hit));
    // A second step from the point reached moves no further.
    group->onSelectionDrag();
    QVERIFY(std::fabs(group->selection[0]->start.z() - wanted) < 1e-3f);
    releaseAndUndo(before);
}

void TestSupportDragging::smallPillarEndFollowsTheModel()
{
    add(Pillar, {0, 0, 8}, {0, 0, 0}, 0.5f);
    SupportPart* small = add(SmallPillar, {3, 0, 10}, {0, 0, 5}, 0.25f);
    SupportPart* joint = add(Joint, {3, 0, 10.25f}, {3, 0, 9.75f}, 0.25f);
    const std::vector<PartShape> before = snapshot(*group);
    // The handler works on these two pointers and sets them to the rebuilt parts, so the checks
    // read group->smallPillar and not the local variable.
    group->smallPillar = small;
    group->smallPillarJoint = joint;
    group->smallPillarAnchor = QVector3D(0, 0, 5);
    group->smallPillarContactOffset = 0.1f;
    pick({small, joint}, 11);

    // A step into the model changes nothing.
    engine->smallPillarsCollide = true;
    hoverTop(4, 2);
    group->onSelectionDrag();
    QVERIFY(snapshot(*group) == before);
    QCOMPARE(undoCount(), 0);
    engine->smallPillarsCollide = false;

    for (float x : {4.0f, 5.0f}) {
        hoverTop(x, 2);
        group->onSelectionDrag();
        const QVector3D p(x, 2, 10);
        const QVector3D u = (QVector3D(0, 0, 5) - p).normalized();
        // The free end is drawn 0.1 outside the surface and then 0.25, the joint's size, back
        // along u. For the cursor at (4, 2, 10) that is about (3.911, 1.955, 9.888), which is also
        // the joint's centre. The contact keeps the cursor point and u themselves, without these
        // offsets.
        const QVector3D free = p - u * 0.1f + u * 0.25f;
        QCOMPARE(group->selection.size(), 2);
        QCOMPARE(group->smallPillar->type, int(SmallPillar));
        QVERIFY(near(group->smallPillar->start, free));
        QCOMPARE(group->smallPillar->end, QVector3D(0, 0, 5));
        QVERIFY(near(group->smallPillar->contact.point, p));
        QVERIFY(near(group->smallPillar->contact.normal, u));
        QVERIFY(group->smallPillarJoint);
        QVERIFY(near((group->smallPillarJoint->start + group->smallPillarJoint->end) / 2.0f, free));
    }
    releaseAndUndo(before);
}

// ---------------------------------------------------------------- joints

void TestSupportDragging::tailJointKeepsBranchHeights()
{
    SupportPart* pillar = add(Pillar, {0, 0, 10}, {0, 0, 4}, 0.5f);
    SupportPart* joint = add(Joint, {0, 0, 4.5f}, {0, 0, 3.5f}, 0.5f);
    SupportPart* tail = add(TailTip, {2, 0, 1}, {0, 0, 4}, 0.15f);
    SupportPart* branch = add(Pillar, {5, 0, 9}, {0, 0, 7}, 0.3f);
    const std::vector<PartShape> before = snapshot(*group);
    lookLevel();
    group->dragAnchor = QVector3D(0, 0, 1);
    QVector<SupportPart*> chain = {joint, tail, pillar};
    std::vector<SupportPart*> gathered;
    // This must run while the support is still unmoved: it notes where the branch meets the
    // pillar, giving one level for one branch. The branch is not in the chain built by hand above,
    // yet it has to be in the selection after the step.
    group->gatherPillarBranches(pillar, chain, gathered);
    QCOMPARE(group->branchLevels.size(), size_t(1));
    pick(chain, 9);
    QVector3D delta, hit;
    QVERIFY(group->dragPlaneDelta(delta, hit));
    group->onSelectionDrag();
    const float z = 4.0f + delta.z();
    SupportPart* newJoint = group->selection[0];
    QCOMPARE(newJoint->type, int(Joint));
    QVERIFY(near((newJoint->start + newJoint->end) / 2.0f, QVector3D(0, 0, z)));
    // The pillar and the branch have the same type, so the pillar is told apart by its top at (0,
    // 0, 10), which the drag leaves alone.
    bool sawPillar = false, sawTail = false, sawBranch = false;
    for (const SupportPart* p : group->selection) {
        if (p->type == TailTip) {
            sawTail = true;
            QCOMPARE(p->start, QVector3D(2, 0, 1));
            QVERIFY(near(p->end, QVector3D(0, 0, z)));
        } else if (p->type == Pillar && p->start == QVector3D(0, 0, 10)) {
            sawPillar = true;
            QVERIFY(near(p->end, QVector3D(0, 0, z)));
        } else if (p->type == Pillar) {
            // The branch still meets the pillar where it met it.
            sawBranch = true;
            QCOMPARE(p->start, QVector3D(5, 0, 9));
            QVERIFY(near(p->end, QVector3D(0, 0, 7)));
        }
    }
    QVERIFY(sawPillar && sawTail && sawBranch);
    Q_UNUSED(branch);
    releaseAndUndo(before);
}

// Anchor height -1 lifts the hub by about 1, from 8 to 9. The ends that meet at the hub follow it,
// while the far ends and the tips' contact points stay where they are.
void TestSupportDragging::hubJointCarriesBranchesAndTips()
{
    SupportPart* hub = add(Joint, {0, 0, 8.5f}, {0, 0, 7.5f}, 0.5f);
    SupportPart* below = add(Pillar, {0, 0, 8}, {0, 0, 0}, 0.5f);
    SupportPart* hubTip = add(TopTip, {1, 0, 12}, {0, 0, 8}, 0.15f);
    SupportPart* branch = add(Pillar, {4, 0, 12}, {0, 0, 8}, 0.3f);
    SupportPart* branchTip = add(TopTip, {3, 1, 13}, {2, 0, 10}, 0.15f);
    const std::vector<PartShape> before = snapshot(*group);
    lookLevel();
    group->dragAnchor = QVector3D(0, 0, -1);
    group->hubPillar = below;
    group->hubTips = {hubTip};
    // The branch lists run in parallel: entry 0 of each describes the same branch, so they must
    // all have the same length. The branch's level equals branchTopLevel, as it meets the hub
    // itself.
    group->branchEnds = {QVector3D(4, 0, 12)};
    group->branchRadii = {0.3f};
    group->branchLevels = {8.0f};
    group->branchTopFollows = {true};
    group->branchTopLevel = 8.0f;
    // The 0.5 is the tip's place along the branch: half way between (4, 0, 12) and (0, 0, 8) lies
    // (2, 0, 10), where branchTip ends. With the hub at 9 the same share gives (2, 0, 10.5).
    group->branchTips = {{TipOnPillar{QVector3D(3, 1, 13), 0.5f, 0.15f, 0.15f, 0.0f}}};
    group->movedTips = {branchTip};
    pick({hub, branch}, 6);
    QVector3D delta, hit;
    QVERIFY(group->dragPlaneDelta(delta, hit));
    // A second step at the same mouse point leaves the hub where the first
    // put it.
    group->onSelectionDrag();
    group->onSelectionDrag();
    const QVector3D n(0, 0, 8 + delta.z());
    QVERIFY(near((group->selection[0]->start + group->selection[0]->end) / 2.0f, n));
    QVERIFY(near(group->hubPillar->start, n));
    QCOMPARE(group->hubPillar->end, QVector3D(0, 0, 0));
    QCOMPARE(int(group->hubTips.size()), 1);
    QVERIFY(near(group->hubTips[0]->end, n));
    QCOMPARE(group->hubTips[0]->start, QVector3D(1, 0, 12));
    QCOMPARE(int(group->movedTips.size()), 1);
    QVERIFY(near(group->movedTips[0]->end, (QVector3D(4, 0, 12) + n) / 2.0f));
    // The hub, its pillar, the branch, and the three tips.
    QCOMPARE(group->parts.size(), 5);
    QCOMPARE(SupportSet::getInstance()->gizmoPart, group->selection[0]);
    releaseAndUndo(before);
}

void TestSupportDragging::hubJointStepWithCollisionChangesNothing()
{
    SupportPart* hub = add(Joint, {0, 0, 8.5f}, {0, 0, 7.5f}, 0.5f);
    SupportPart* below = add(Pillar, {0, 0, 8}, {0, 0, 0}, 0.5f);
    add(Pillar, {4, 0, 12}, {0, 0, 8}, 0.3f);
    const std::vector<PartShape> before = snapshot(*group);
    lookLevel();
    group->dragAnchor = QVector3D(0, 0, -1);
    group->hubPillar = below;
    group->branchEnds = {QVector3D(4, 0, 12)};
    group->branchRadii = {0.3f};
    group->branchLevels = {8.0f};
    group->branchTopFollows = {true};
    // One empty tip list stands for a branch without tips and keeps this list as long as the other
    // branch lists.
    group->branchTips = {{}};
    // With the engine reporting a collision the step has to be dropped as a whole: no part may be
    // moved before the test has passed, and no undo record may be opened.
    engine->segmentsCollide = true;
    pick({hub}, 6);
    group->onSelectionDrag();
    QVERIFY(snapshot(*group) == before);
    QCOMPARE(undoCount(), 0);
}

// The joint moves by 1 along x while the pillars' far ends stay. The tips half way down must be
// rebuilt on the pillar they came from: the right one goes from (3, 0, 5) to (3.5, 0, 5), the left
// one from (-3, 0, 5) to (-2.5, 0, 5).
void TestSupportDragging::gizmoMoveRebuildsEachPillarsOwnTips()
{
    SupportPart* joint = add(Joint, {0, 0, 10.5f}, {0, 0, 9.5f}, 0.5f);
    SupportPart* right = add(Pillar, {0, 0, 10}, {6, 0, 0}, 0.3f);
    SupportPart* left = add(Pillar, {0, 0, 10}, {-6, 0, 0}, 0.3f);
    SupportPart* top = add(TopTip, {0, 1, 14}, {0, 0, 10}, 0.15f);
    // One tip half way down each slanted pillar.
    add(TopTip, {4, 0, 8}, {3, 0, 5}, 0.15f);
    add(TopTip, {-4, 0, 8}, {-3, 0, 5}, 0.15f);
    const std::vector<PartShape> before = snapshot(*group);
    lookLevel();
    // Despite its name jointPillars also takes the tip that ends at the joint, hence three
    // entries: two pillars and the top tip.
    QVERIFY(group->jointAttachments(joint, group->jointPillars));
    QCOMPARE(int(group->jointPillars.size()), 3);
    SupportSet* editor = SupportSet::getInstance();
    editor->editTarget = joint;
    editor->editTargetGroup = group;
    editor->editTargetActive = true;
    editor->gizmoAxis = 0;
    editor->dragArmed = true;
    // The nearest point on the axis depends on the edit target and the chosen axis, so both are
    // set first. Putting the grab point 1 behind it makes the step exactly (1, 0, 0), wherever the
    // mouse is.
    const QVector3D reached = editor->getCurrNearPntAxis();
    editor->axisGrabPoint = reached - QVector3D(1, 0, 0);
    group->moveJointAlongAxis();

    QVERIFY(editor->editTarget != joint);
    QVERIFY(near((editor->editTarget->start + editor->editTarget->end) / 2.0f, QVector3D(1, 0, 10)));
    // The grab point moves up to the point reached, so that a further step adds just the new mouse
    // movement and not the whole way again.
    QCOMPARE(editor->axisGrabPoint, reached);
    QCOMPARE(int(group->movedTips.size()), 2);
    for (const SupportPart* tip : group->movedTips) {
        // Each tip lands half way down its own rebuilt pillar.
        const float side = tip->start.x() > 0 ? 1.0f : -1.0f;
        QCOMPARE(tip->start, QVector3D(4 * side, 0, 8));
        QVERIFY(near(tip->end, (QVector3D(1, 0, 10) + QVector3D(6 * side, 0, 0)) / 2.0f));
    }
    bool sawTop = false;
    for (const SupportPart* p : group->jointPillars)
        if (p->type == TopTip) {
            sawTop = true;
            QVERIFY(near(p->end, QVector3D(1, 0, 10)));
        }
    QVERIFY(sawTop);
    QCOMPARE(group->parts.size(), 6);
    Q_UNUSED(right);
    Q_UNUSED(left);
    Q_UNUSED(top);
    releaseAndUndo(before);
}

// ---------------------------------------------------------------- pillars

void TestSupportDragging::pillarDragOnPlatform_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("by the pillar") << 3;
    QTest::newRow("by the foot") << 5;
}

// Grabbed by the pillar or by the foot, the support moves sideways as a whole, with one exception:
// the tip keeps its contact at (0, 0, 10) and just its inner end follows, so it becomes slanted.
void TestSupportDragging::pillarDragOnPlatform()
{
    QFETCH(int, kind);
    SupportPart* tip = add(TopTip, {0, 0, 10}, {0, 0, 9}, 0.15f);
    SupportPart* pillar = add(Pillar, {0, 0, 9}, {0, 0, 1}, 0.5f);
    SupportPart* foot = add(PillarFoot, {0, 0, 1}, {0, 0, 0.5f}, 0.5f);
    SupportPart* base = add(Base, {0, 0, 0.5f}, {0, 0, 0}, 1.0f);
    const std::vector<PartShape> before = snapshot(*group);
    lookFromAbove();
    group->dragAnchor = QVector3D(0, 0, 5);
    pick({tip, pillar, foot, base}, kind);
    ViewStatePort* view = ViewStatePort::instance();
    for (QPointF mouse : {QPointF(320, 290), QPointF(340, 270)}) {
        view->mousePos = mouse;
        group->onSelectionDrag();
        // The anchor starts at x = y = 0, so the steps add up to the cursor's own place in the
        // world. That is why the expected shift is the full position and not the difference from
        // the last step. The anchor's height of 5 is kept.
        const QVector3D shift(float(worldX(mouse.x())), float(worldY(mouse.y())), 0);
        QCOMPARE(group->parts.size(), 4);
        QCOMPARE(group->selection.size(), 4);
        QVERIFY(near(group->dragAnchor, QVector3D(shift.x(), shift.y(), 5)));
        for (const SupportPart* p : group->selection) {
            switch (p->type) {
            case TopTip:
                QCOMPARE(p->start, QVector3D(0, 0, 10));
                QVERIFY(near(p->end, QVector3D(0, 0, 9) + shift));
                break;
            case Pillar:
                QVERIFY(near(p->start, QVector3D(0, 0, 9) + shift));
                QVERIFY(near(p->end, QVector3D(0, 0, 1) + shift));
                break;
            case PillarFoot:
            case Base:
                QVERIFY(near(p->start.toVector2D(), shift.toVector2D()));
                break;
            default: QFAIL("unexpected part");
            }
        }
    }
    releaseAndUndo(before);
}

void TestSupportDragging::pillarDragLandsOnModel_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("lands");
    // At the same blocked spot a support held by its pillar comes to rest on the model, while one
    // held by its base stays where it was.
    QTest::newRow("by the pillar") << 3 << true;
    QTest::newRow("by the base") << 4 << false;
}

void TestSupportDragging::pillarDragLandsOnModel()
{
    QFETCH(int, kind);
    QFETCH(bool, lands);
    SupportPart* tip = add(TopTip, {0, 0, 20}, {0, 0, 19}, 0.15f);
    SupportPart* pillar = add(Pillar, {0, 0, 19}, {0, 0, 1}, 0.5f);
    SupportPart* foot = add(PillarFoot, {0, 0, 1}, {0, 0, 0.5f}, 0.5f);
    SupportPart* base = add(Base, {0, 0, 0.5f}, {0, 0, 0}, 1.0f);
    const std::vector<PartShape> before = snapshot(*group);
    // Below the new place the model's top lies at 10; the landing's own
    // pillar test (down to 13) is clear.
    engine->pillarsCollide = true;
    // A pillar that ends at 13 stays above this limit and passes, but one that runs down to the
    // platform goes below 12 and collides. This forces the drag to try a landing.
    engine->pillarClearBelow = 12.0f;
    engine->surfaceHeight = 10.0f;
    lookFromAbove();
    group->dragAnchor = QVector3D(0, 0, 15);
    pick({tip, pillar, foot, base}, kind);
    ViewStatePort::instance()->mousePos = QPointF(320, 299);
    group->onSelectionDrag();
    // The refused row returns here, because releaseAndUndo needs a record and a refused step opens
    // none.
    if (!lands) {
        QVERIFY(snapshot(*group) == before);
        QCOMPARE(undoCount(), 0);
        return;
    }
    const QVector3D xy(float(worldX(320)), float(worldY(299)), 0);
    // The pillar ends six times its size of 0.5 above the surface: 10 + 3 = 13. The joint sits at
    // that point and the leg runs from there down to height 11, 2 to the side.
    const QVector3D landing = xy + QVector3D(0, 0, 10 + 6 * 0.5f);
    QVERIFY(!group->standsOnPlatform);
    // Tip, pillar, joint, one leg and its ball.
    QCOMPARE(group->selection.size(), 5);
    int tails = 0, balls = 0;
    for (const SupportPart* p : group->selection) {
        switch (p->type) {
        case TopTip: QCOMPARE(p->start, QVector3D(0, 0, 20)); break;
        case Pillar:
            QVERIFY(near(p->start, xy + QVector3D(0, 0, 19)));
            QVERIFY(near(p->end, landing));
            break;
        case Joint: QVERIFY(near((p->start + p->end) / 2.0f, landing)); break;
        case TailTip:
            ++tails;
            QVERIFY(near(p->start, landing + QVector3D(2, 0, -2)));
            QVERIFY(near(p->end, landing));
            break;
        case TailBall: ++balls; break;
        default: QFAIL("feet and bases go when the support lands");
        }
    }
    QCOMPARE(tails, 1);
    QCOMPARE(balls, 1);
    releaseAndUndo(before);
}

// With keepPillarHeights set the pillar keeps both heights, 19 and 14, and just slides sideways.
// The joint goes with its lower end, and the leg stretches from its fixed contact at (2, 0, 10) to
// the new place.
void TestSupportDragging::pillarDragKeepsHeights()
{
    SupportPart* tip = add(TopTip, {0, 0, 20}, {0, 0, 19}, 0.15f);
    SupportPart* pillar = add(Pillar, {0, 0, 19}, {0, 0, 14}, 0.5f);
    SupportPart* joint = add(Joint, {0, 0, 14.5f}, {0, 0, 13.5f}, 0.5f);
    SupportPart* tail = add(TailTip, {2, 0, 10}, {0, 0, 14}, 0.15f);
    const std::vector<PartShape> before = snapshot(*group);
    lookFromAbove();
    group->dragAnchor = QVector3D(0, 0, 15);
    group->keepPillarHeights = true;
    pick({tip, pillar, joint, tail}, 3);
    ViewStatePort::instance()->mousePos = QPointF(330, 299);
    group->onSelectionDrag();
    const QVector3D shift(float(worldX(330)), float(worldY(299)), 0);
    QCOMPARE(group->selection.size(), 4);
    for (const SupportPart* p : group->selection) {
        if (p->type == Pillar) {
            QVERIFY(near(p->start, QVector3D(0, 0, 19) + shift));
            QVERIFY(near(p->end, QVector3D(0, 0, 14) + shift));
        } else if (p->type == TailTip) {
            QCOMPARE(p->start, QVector3D(2, 0, 10));
            QVERIFY(near(p->end, QVector3D(0, 0, 14) + shift));
        } else if (p->type == Joint) {
            QVERIFY(near((p->start + p->end) / 2.0f, QVector3D(0, 0, 14) + shift));
        }
    }
    QCOMPARE(group->parts.size(), 4);
    releaseAndUndo(before);
}

// The same support as in the test above, but without keepPillarHeights and with nothing in the
// way. The pillar is then taken down to the platform, so four picked parts become two: the joint
// and the leg have no more use.
void TestSupportDragging::pillarDragFromModelToFreeSpot()
{
    SupportPart* tip = add(TopTip, {0, 0, 20}, {0, 0, 19}, 0.15f);
    SupportPart* pillar = add(Pillar, {0, 0, 19}, {0, 0, 14}, 0.5f);
    SupportPart* joint = add(Joint, {0, 0, 14.5f}, {0, 0, 13.5f}, 0.5f);
    SupportPart* tail = add(TailTip, {2, 0, 10}, {0, 0, 14}, 0.15f);
    const std::vector<PartShape> before = snapshot(*group);
    lookFromAbove();
    group->dragAnchor = QVector3D(0, 0, 15);
    pick({tip, pillar, joint, tail}, 3);
    ViewStatePort::instance()->mousePos = QPointF(330, 299);
    group->onSelectionDrag();
    const QVector3D shift(float(worldX(330)), float(worldY(299)), 0);
    // The legs on the model go; the engine's pillar reaches the platform.
    QVERIFY(group->standsOnPlatform);
    QCOMPARE(group->selection.size(), 2);
    for (const SupportPart* p : group->selection) {
        if (p->type == Pillar) {
            QVERIFY(near(p->start, QVector3D(0, 0, 19) + shift));
            QCOMPARE(p->end.z(), group->platformLevel);
        } else {
            QCOMPARE(p->type, int(TopTip));
            QCOMPARE(p->start, QVector3D(0, 0, 20));
        }
    }
    releaseAndUndo(before);
}

// Both ends of the small pillar have a joint and all three parts are picked. The cursor at (4, 1,
// 10) is about 1.4 from the upper end and far from the lower, so the upper end moves. Two parts
// stay selected, and the lower joint must still be in the group.
void TestSupportDragging::smallPillarWithBothJointsIsPickedAgain()
{
    add(Pillar, {0, 0, 8}, {0, 0, 0}, 0.5f);
    SupportPart* small = add(SmallPillar, {3, 0, 10}, {0, 0, 5}, 0.25f);
    SupportPart* upper = add(Joint, {3, 0, 10.25f}, {3, 0, 9.75f}, 0.25f);
    SupportPart* lower = add(Joint, {0, 0, 5.25f}, {0, 0, 4.75f}, 0.25f);
    small->touchDepthStart = small->touchDepthEnd = 0.1f;
    group->smallPillar = small;
    group->smallPillarJoint = upper;
    group->smallPillarAnchor = QVector3D(0, 0, 5);
    group->smallPillarContactOffset = 0.1f;
    pick({small, upper, lower}, 11);
    // The cursor is near the upper end: that end moves, the lower stays.
    hoverTop(4, 1);
    group->onSelectionDrag();
    QCOMPARE(group->selection.size(), 2);
    QCOMPARE(group->smallPillar->end, QVector3D(0, 0, 5));
    QVERIFY(group->smallPillar->start.distanceToPoint(QVector3D(3, 0, 10)) > 0.5f);
    QVERIFY(group->parts.contains(lower));
}

void TestSupportDragging::noDragDeltaChangesNothing()
{
    SupportPart* host = add(Pillar, {0, 0, 10}, {0, 0, 2}, 0.5f);
    SupportPart* branch = add(Pillar, {0, 0, 6}, {5, 0, 1}, 0.3f);
    const std::vector<PartShape> before = snapshot(*group);
    group->branchHost = host;
    // Looking straight down: no upright drag plane, and for a pillar drag
    // a ray along the plate gives no point.
    lookFromAbove();
    // This is the middle of the view, where the ray runs straight down.
    ViewStatePort::instance()->mousePos = QPointF(300, 300);
    pick({branch}, 14);
    group->onSelectionDrag();
    QVERIFY(snapshot(*group) == before);
    ViewStatePort* view = ViewStatePort::instance();
    // The camera is turned to look level. Since the rotation is changed by hand, the combined
    // matrix has to be built again in the same order, projection, translation, rotation, or the
    // ray would still come from the old view.
    view->viewRotateMatrix.setToIdentity();
    view->viewRotateMatrix.rotate(-90, 1, 0, 0);
    view->viewProjectionMatrix = view->projectionMatrix * view->viewTranslateMatrix * view->viewRotateMatrix;
    pick({host}, 3);
    group->onSelectionDrag();
    QVERIFY(snapshot(*group) == before);
    QCOMPARE(undoCount(), 0);
}

// The controller's queued press-moves drag the picked chain, or the joint
// under a grabbed gizmo arrow; the release closes the undo pair.
void TestSupportDragging::controllerDragsAndReleases_data()
{
    QTest::addColumn<bool>("gizmo");
    QTest::newRow("picked chain") << false;
    QTest::newRow("gizmo arrow") << true;
}

// The step and the release go through the editor here, not straight to the group's handler. Both
// rows must leave the same trace: one record after the move, two after the release.
void TestSupportDragging::controllerDragsAndReleases()
{
    QFETCH(bool, gizmo);
    SupportPart* tip = add(TopTip, {0, 0, 10}, {0, 0, 8}, 0.15f);
    SupportPart* joint = add(Joint, {0, 0, 8.5f}, {0, 0, 7.5f}, 0.5f);
    add(Pillar, {0, 0, 8}, {5, 0, 0}, 0.3f);
    const std::vector<PartShape> before = snapshot(*group);
    SupportSet* editor = SupportSet::getInstance();
    lookLevel();
    if (gizmo) {
        QVERIFY(group->jointAttachments(joint, group->jointPillars));
        editor->editTarget = joint;
        editor->editTargetGroup = group;
        editor->editTargetActive = true;
        editor->gizmoAxis = 2;
        editor->dragArmed = true;
        // Axis 2 is z, and the grab point lies 0.5 below the point reached, so the joint rises
        // from 8 to 8.5.
        editor->axisGrabPoint = editor->getCurrNearPntAxis() - QVector3D(0, 0, 0.5f);
    } else {
        pick({tip}, 1);
        hoverTop(2, 1);
    }
    // The delayed handlers take no arguments and read the buttons from the editor, so these fields
    // must be set before the calls, as pressButton is before the release.
    editor->moveButtons = int(Qt::LeftButton);
    editor->mouseModifiers = 0;
    editor->OnLeftMousePressMove_delay();
    QVERIFY(snapshot(*group) != before);
    QCOMPARE(undoCount(), 1);
    editor->pressButton = int(Qt::LeftButton);
    editor->OnLeftMouseRelease_delay();
    QCOMPARE(undoCount(), 2);
    QVERIFY(editor->undoRecords[1].pairedWithPrevious);
    // The release must let go of the group, or a later move could carry on a drag that has ended.
    QCOMPARE(editor->dragGroup, nullptr);
    editor->undo();
    QVERIFY(snapshot(*group) == before);
}

// QTEST_MAIN supplies main and the application object. The moc file is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestSupportDragging)
#include "tst_SupportDragging.moc"
