// Adding supports by hand: the cursor point and direction handed to the
// placer, what hover and press make for each add kind, the "add-layer" walk,
// tree branches and bridges, and the previews a new add kind drops.
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>

#include "MeshGenerators.h"
#include "SupportTestKit.h"
#include "core/Model.h"
#include "support/SupportEngine.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"
#include "view/WindowOpPara.h"

namespace {

// One call to the placer as it was received. The point is in the model's own frame, not in the
// scene's.
struct Placement
{
    QVector3D point;
    QVector3D direction;
    bool preview = false;
};

// Stands in for the automatic-support engine: records every placement and
// builds a tip and a pillar for it; its probes answer as told.
class HandEngine : public SupportEngine
{
public:
    std::unique_ptr<float[]> raftFootprintRecord(int, int& size) override
    {
        // Reports an empty record: size zero goes with the null pointer.
        size = 0;
        return nullptr;
    }
    SupportGroup* restoreRaftFootprint(int, const float*) override { return nullptr; }
    void placeSingleSupport(const QVector3D& point, const QVector3D& direction, bool, bool, bool preview) override
    {
        // Recorded before the check below, so tests can count placements even when nothing is to
        // be built.
        placements.push_back({point, direction, preview});
        if (!builds)
            return;
        // The tip is 2 long and hangs straight down whatever direction was asked for; a test of
        // the direction has to read the placement instead.
        const QVector3D tipEnd = point + QVector3D(0, 0, -2);
        group->addPart(TopTip, point, tipEnd);
        // Down to z -5 in the model's frame. With the lift of 5 that init() sets, this is height 0
        // in the scene.
        group->addPart(Pillar, tipEnd, QVector3D(tipEnd.x(), tipEnd.y(), -5));
    }
    bool isDirectionClear(const QVector3D&, const QVector2D&) override { return clear; }
    bool tipCollides(const QVector3D& a, const QVector3D&, float, float, bool, bool) override
    {
        // Looks at the x of the first point alone. The default limit of 1e9 lies far beyond every
        // tested point, so nothing collides until a test lowers it.
        return a.x() > collidesBeyondX;
    }
    bool segmentCollides(const QVector3D&, const QVector3D&, float) override { return false; }

    // Has to be set before a placement is built, because the parts are added to this group.
    SupportGroup* group = nullptr;
    std::vector<Placement> placements;
    // Turned off by the layer tests, which need the list of placements and no parts.
    bool builds = true;
    bool clear = true;
    float collidesBeyondX = 1e9f;
};

// A triangle about centre whose normal is n, large enough to hold any
// point the tests hover.
void triangleAround(const QVector3D& centre, const QVector3D& n, QVector3D out[3])
{
    // Builds two axes in the plane of the face. The cross product with the y axis shrinks to
    // nothing when n runs along y, so the x axis is used in that case.
    QVector3D u = QVector3D::crossProduct(n, QVector3D(0, 1, 0));
    if (u.length() < 0.1f)
        u = QVector3D::crossProduct(n, QVector3D(1, 0, 0));
    u.normalize();
    const QVector3D v = QVector3D::crossProduct(n, u).normalized();
    // The triangle is 100 wide and 100 high. Its slanted sides pass about 22 from the centre,
    // since 50 divided by the root of 5 is 22.4.
    out[0] = centre - 50 * u - 50 * v;
    out[1] = centre + 50 * u - 50 * v;
    out[2] = centre + 50 * v;
    // The order of the corners decides which way the normal points; exchanging two of them turns
    // it round.
    if (QVector3D::dotProduct(QVector3D::normal(out[0], out[1], out[2]), n) < 0)
        std::swap(out[1], out[2]);
}

int countOf(const SupportGroup* group, int type)
{
    return int(std::count_if(group->parts.begin(), group->parts.end(),
                             [type](const SupportPart* p) { return p->type == type; }));
}

} // namespace

// No window or real picking is involved. The tests write into WindowOpPara what a pick under the
// cursor would have found, then call the editor's handlers or the group's methods directly. Parts
// are built by HandEngine, so a test knows beforehand how many parts a placement gives and where
// they lie.
class TestHandAddSupports : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void cursorPointAndDirection_data();
    void cursorPointAndDirection();
    void addKindHoverAndPress_data();
    void addKindHoverAndPress();
    void busyGroupAddsNothing();
    void layerSupportsKeepTheirSpacing_data();
    void layerSupportsKeepTheirSpacing();
    void layerSupportsFollowOneRingThenTheOther();
    void layerAboveTheModelAddsNothing();
    void treeBranchSkipsCollidingSpots();
    void treeGrowsFromTheTrunkJoint();
    void bridgeStartsOnlyAtAJoint_data();
    void bridgeStartsOnlyAtAJoint();
    void bridgeMissesLowerTheCounter_data();
    void bridgeMissesLowerTheCounter();
    void doubleClickTakesBackOnlyAnUnmeantBridge_data();
    void doubleClickTakesBackOnlyAnUnmeantBridge();
    void newAddKindDropsEveryPreview();

private:
    // Hovers the model at the model-frame point p on a face of normal n.
    void hoverModel_(const QVector3D& p, const QVector3D& n);
    // Hovers the group's part; the pick hits no model face.
    void hoverPart_(const SupportPart* part);
    void hoverNothing_();
    // The controller's handlers as the render pass drains them.
    void hoverStep_();
    void press_();

    SupportPara* para = nullptr;
    SupportSet* editor = nullptr;
    WindowOpPara* view = nullptr;
    Model* model = nullptr;
    SupportGroup* group = nullptr;
    // The same object as group->engine, kept under its own type so that tests can set its answers
    // and read its placements.
    HandEngine* engine = nullptr;
    // Raised by each hover step, so that no two steps report the same mouse position.
    int mouseX = 0;
};

// Builds a block that reaches from 0 to 10 along each axis of its own frame, so a point at z 0
// lies on its underside. The diameters are twice the radii the tests expect, and the tip is 2 long
// with a touch depth of 0.2.
void TestHandAddSupports::init()
{
    para = SupportPara::getInstance();
    para->supportMiddleShape = "Cylinder";
    para->supportMiddleDiameter = 1.0;
    para->supportTipUpDiameter = 0.4;
    para->supportTipDownDiameter = 0.8;
    para->supportTipLength = 2.0;
    para->supportTipTouchDepth = 0.2;
    para->supportTouchTipShape = "None";
    para->touchTipDistance = 1.0;
    model = new Model("block.stl");
    MeshGenerators::addTo(model->_m_mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 10));
    model->_m_mesh.finishBuilding();
    model->updateBoundingBox();
    ModelSet::getInstance()->addModel(model);
    // Position and lift are not zero, so a mix-up of frames shows: the model point (4, 5, 0) is
    // (34, 45, 5) in the scene.
    model->_m_position = QVector3D(30, 40, 0);
    model->_m_lift = 5.0f;
    editor = SupportSet::getInstance();
    editor->clearUndoRedoList();
    editor->state = QStringLiteral("add");
    editor->supportTypeIndex = 0;
    editor->mbRealTimeAddSup = false;
    group = editor->getSupportGroup(model->_m_id);
    // The group holds a plain pointer to its engine, so the old one is deleted before the
    // recording one takes its place.
    delete group->engine;
    group->engine = engine = new HandEngine;
    engine->group = group;
    engine->model = model;
    engine->prepared = true;
    view = WindowOpPara::getInstance();
    view->isSupportMode = true;
    view->dragOnModel = true;
    editor->pressButton = int(Qt::LeftButton);
    editor->mouseModifiers = 0;
}

// The editor and the view outlive the test, so what a test left in them is reset here for the next
// one.
void TestHandAddSupports::cleanup()
{
    editor->refreshAllGroups();
    editor->clearUndoRedoList();
    editor->previewGroup = nullptr;
    editor->rememberedTipTouchDepth = 0.0f;
    editor->treeAnchorKnown = false;
    // The view holds a pointer to the hovered model, so it has to let go before clearScene()
    // deletes that model.
    hoverNothing_();
    view->isSupportMode = false;
    view->dragOnModel = false;
    SupportTestKit::clearScene();
}

void TestHandAddSupports::hoverModel_(const QVector3D& p, const QVector3D& n)
{
    view->isHoverModel = true;
    view->hoveredModel = model;
    view->hoveredModelIndex = 0;
    view->hoveredFaceIndex = 0;
    view->hoveredSupportIndex = -1;
    // The pick point is given in the scene's frame, while the hovered triangle below stays in the
    // model's own frame.
    view->pickPoint = p + model->_m_position + QVector3D(0, 0, model->_m_lift);
    view->pickNormal = n;
    triangleAround(p, n, view->hoveredTriangle);
}

void TestHandAddSupports::hoverPart_(const SupportPart* part)
{
    view->isHoverModel = true;
    view->hoveredModel = model;
    view->hoveredModelIndex = 0;
    view->hoveredFaceIndex = -1;
    // An index into the group's part list, valid just until that list changes. Parts added or
    // removed after this call can make it name another part, so hover after building.
    view->hoveredSupportIndex = group->parts.indexOf(const_cast<SupportPart*>(part));
    view->hoveredSupportFace = -1;
}

// The last pick point, normal and triangle stay in the view; the cleared flag, model and indices
// alone say that nothing is hovered.
void TestHandAddSupports::hoverNothing_()
{
    view->isHoverModel = false;
    view->hoveredModel = nullptr;
    view->hoveredModelIndex = -1;
    view->hoveredFaceIndex = -1;
    view->hoveredSupportIndex = -1;
}

void TestHandAddSupports::hoverStep_()
{
    view->mousePos = QPointF(++mouseX, 10);
    editor->OnLeftMouseReleaseMove_delay();
}

// A whole click with no move between press and release. What it hits was decided by the last hover
// call, which therefore has to come first.
void TestHandAddSupports::press_()
{
    view->dragOnModel = true;
    editor->OnLeftMousePress_delay();
    editor->OnLeftMouseRelease_delay();
}

void TestHandAddSupports::cursorPointAndDirection_data()
{
    QTest::addColumn<bool>("onFace");
    QTest::addColumn<bool>("clearBelow");
    QTest::addColumn<QVector3D>("expected");
    // Already a unit vector, as 0.36 + 0.64 is 1, so it can be compared with the direction
    // received without scaling.
    const QVector3D slanted = QVector3D(0.6f, 0, -0.8f);
    QTest::newRow("model face that lets a support hang") << true << true << QVector3D(0, 0, -1);
    QTest::newRow("model face with the model below") << true << false << slanted;
    QTest::newRow("support part, clear below") << false << true << slanted;
}

// The support hangs straight down if the cursor is on a model face and the way below is clear;
// otherwise the picked normal is handed on.
void TestHandAddSupports::cursorPointAndDirection()
{
    QFETCH(bool, onFace);
    QFETCH(bool, clearBelow);
    QFETCH(QVector3D, expected);
    engine->clear = clearBelow;
    const QVector3D at(4, 5, 0);
    hoverModel_(at, QVector3D(0.6f, 0, -0.8f));
    // No face index means that the cursor is not on the model's surface, which is the case of a
    // hovered support part.
    if (!onFace)
        view->hoveredFaceIndex = -1;
    // Set up before the call, because a spy counts just the signals sent after it was made.
    QSignalSpy changed(group, &SupportGroup::statusBatChangeSig);
    group->addSupportAtCursor(false);
    QCOMPARE(int(engine->placements.size()), 1);
    // The model's own frame: the scene point less its position and lift.
    QVERIFY((engine->placements[0].point - at).length() < 1e-4f);
    QVERIFY((engine->placements[0].direction - expected).length() < 1e-4f);
    QVERIFY(!engine->placements[0].preview);
    // One undo step for what the placer built.
    QCOMPARE(int(editor->undoRecords.size()), 1);
    // The tip and the pillar share one record, so one undo removes both.
    QCOMPARE(int(editor->undoRecords.back().parts.front().size()), 2);
    QCOMPARE(changed.count(), 1);
    QVERIFY(group->pendingAdded.empty());
}

// Each kind but "add-layer" runs in both modes. The expected 2 is the tip and pillar of one
// placement. An index without a kind of its own, 12 here, is expected to act like "add-default".
void TestHandAddSupports::addKindHoverAndPress_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("realTime");
    QTest::addColumn<bool>("hoverPreviews");
    QTest::addColumn<int>("pressAdds");
    for (bool realTime : {true, false}) {
        const char* mode = realTime ? "real-time" : "on press";
        auto row = [&](const char* name, int kind, bool previews, int adds) {
            QTest::newRow(qPrintable(QString("%1, %2").arg(name, mode))) << kind << realTime << previews << adds;
        };
        row("add-default", 0, realTime, 2);
        row("add-perp", 1, realTime, 2);
        row("add-vert", 2, realTime, 2);
        // This kind and the two after it show no hover preview, not even in real-time mode.
        row("add-dir", 3, false, 2);
        row("add-turn-dir", 4, false, 2);
        // In real-time mode a press adds nothing for this kind, so no undo step may appear either.
        row("add-slim", 5, false, realTime ? 0 : 2);
        row("add-fork", 6, realTime, 2);
        row("add-tree", 8, realTime, 2);
        row("unknown index", 12, realTime, 2);
    }
    // Its real-time preview walks the whole cut (see the layer tests).
    QTest::newRow("add-layer, on press") << 7 << false << false << 2;
}

void TestHandAddSupports::addKindHoverAndPress()
{
    QFETCH(int, kind);
    QFETCH(bool, realTime);
    QFETCH(bool, hoverPreviews);
    QFETCH(int, pressAdds);
    editor->supportTypeIndex = kind;
    editor->mbRealTimeAddSup = realTime;
    hoverModel_(QVector3D(4, 5, 0), QVector3D(0, 0, -1));
    hoverStep_();
    QCOMPARE(group->pendingAdded.empty(), !hoverPreviews);
    // What is shown highlighted has to be exactly the parts that wait to be kept.
    QCOMPARE(editor->highlightParts == group->pendingAdded, true);
    QCOMPARE(int(group->parts.size()), hoverPreviews ? 2 : 0);
    // A second move builds the preview anew instead of adding to it.
    hoverStep_();
    QCOMPARE(int(group->parts.size()), hoverPreviews ? 2 : 0);

    press_();
    // With a preview showing, the count stays at 2 and does not grow to 4: the press must not
    // leave preview parts next to the support it adds.
    QCOMPARE(int(group->parts.size()), pressAdds);
    // Previews add no undo step of their own; one appears when the press adds parts.
    QCOMPARE(int(editor->undoRecords.size()), pressAdds ? 1 : 0);
    QVERIFY(group->pendingAdded.empty());
    QVERIFY(editor->highlightParts.empty());
    if (pressAdds)
        QCOMPARE(int(editor->undoRecords.back().parts.front().size()), pressAdds);
    // Undo takes the support away again.
    editor->undo();
    QCOMPARE(int(group->parts.size()), 0);
}

// A busy group turns the request down before the placer is asked, for a preview as well as for a
// real support. The flag disappears with the group in cleanup().
void TestHandAddSupports::busyGroupAddsNothing()
{
    group->busy = true;
    hoverModel_(QVector3D(4, 5, 0), QVector3D(0, 0, -1));
    group->previewAtCursor();
    group->addSupportAtCursor(false);
    QVERIFY(engine->placements.empty());
    QVERIFY(group->parts.isEmpty());
}

void TestHandAddSupports::layerSupportsKeepTheirSpacing_data()
{
    QTest::addColumn<double>("tipUpDiameter");
    QTest::addColumn<double>("touchDistance");
    QTest::addColumn<double>("step");
    // Samples every 0.2 at least, so the next support beyond 0.25 is 0.4 on.
    QTest::newRow("thin tips sample at 0.2") << 0.2 << 0.25 << 0.4;
    // Half the tip diameter gives samples 0.5 apart, and the first one already lies beyond the
    // touch distance of 0.25. In the next row samples are 1.0 apart; the first is within 1.1, so
    // the second, at 2.0, is taken.
    QTest::newRow("half the tip diameter") << 1.0 << 0.25 << 0.5;
    QTest::newRow("beyond the touch distance") << 2.0 << 1.1 << 2.0;
}

void TestHandAddSupports::layerSupportsKeepTheirSpacing()
{
    QFETCH(double, tipUpDiameter);
    QFETCH(double, touchDistance);
    QFETCH(double, step);
    para->supportTipUpDiameter = tipUpDiameter;
    para->touchTipDistance = touchDistance;
    engine->builds = false;
    const float z = 4.3f;
    hoverModel_(QVector3D(10, 5, z), QVector3D(1, 0, 0));
    group->previewLayerSupports(true);
    const std::vector<Placement>& placed = engine->placements;
    // The cut is a square 40 long all round, so even the widest step of 2.0 gives about 20
    // placements.
    QVERIFY(placed.size() > 10);
    const double spacing = std::max(0.5 * tipUpDiameter, 0.2);
    // The upper bound for a single gap is looser than the step. In the first row it is 2 x 0.2 +
    // 0.25 = 0.65, against a step of 0.4.
    const double reach = 2 * spacing + touchDistance;
    std::vector<double> gaps;
    for (size_t i = 0; i < placed.size(); ++i) {
        QVERIFY(placed[i].preview);
        QCOMPARE(placed[i].point.z(), z);
        // The direction of the cube's side the sample lies on.
        const QVector3D d = placed[i].direction;
        // The block's sides are upright, so their normals are horizontal and of length 1.
        QVERIFY(std::fabs(d.z()) < 1e-4f && std::fabs(d.length() - 1.0f) < 1e-3f);
        if (i == 0)
            continue;
        const double gap = placed[i].point.distanceToPoint(placed[i - 1].point);
        QVERIFY2(gap > touchDistance - 1e-4 && gap <= reach + 1e-4, qPrintable(QString::number(gap)));
        gaps.push_back(gap);
    }
    // Samples fit each cut edge evenly, no farther apart than the spacing:
    // the usual gap is the step or a little less.
    std::sort(gaps.begin(), gaps.end());
    // The median is compared, not the mean, so a few odd gaps, such as those measured straight
    // across a corner, do not shift the result.
    const double median = gaps[gaps.size() / 2];
    QVERIFY2(median > 0.9 * step && median <= step + 1e-4, qPrintable(QString::number(median)));
    // The walk starts at the sample nearest the cursor.
    QVERIFY(std::fabs(placed[0].point.x() - 10) + std::fabs(placed[0].point.y() - 5) < spacing);
}

void TestHandAddSupports::layerSupportsFollowOneRingThenTheOther()
{
    // Deletes the block set up by init() along with its group. The model, group and engine members
    // are stale from here until they are set again below.
    SupportTestKit::clearScene();
    model = new Model("ring.stl");
    MeshGenerators::addTo(model->_m_mesh, MeshGenerators::torus(10, 3, 48, 16));
    model->_m_mesh.finishBuilding();
    model->updateBoundingBox();
    ModelSet::getInstance()->addModel(model);
    group = editor->getSupportGroup(model->_m_id);
    delete group->engine;
    group->engine = engine = new HandEngine;
    engine->group = group;
    engine->model = model;
    engine->prepared = true;
    engine->builds = false;
    para->supportTipUpDiameter = 1.0;
    para->touchTipDistance = 1.5;
    // The cut through the ring's middle is two circles, radii 13 and 7.
    hoverModel_(QVector3D(13, 0, 0.37f), QVector3D(1, 0, 0));
    group->previewLayerSupports(true);
    QVERIFY(engine->placements.size() > 20);
    std::vector<bool> outer;
    for (const Placement& p : engine->placements) {
        const float r = p.point.toVector2D().length();
        // The tolerance is needed because the cut is slightly off the middle and the ring is a
        // mesh of flat faces. At z 0.37 the tube's half width is the root of 9 - 0.14, about 2.98
        // instead of 3.
        QVERIFY2(std::fabs(r - 13) < 0.5f || std::fabs(r - 7) < 0.5f, qPrintable(QString::number(r)));
        outer.push_back(r > 10);
    }
    QVERIFY(outer.front());
    // One jump from the outer ring to the inner one, none back.
    int switches = 0;
    for (size_t i = 1; i < outer.size(); ++i)
        switches += outer[i] != outer[i - 1] ? 1 : 0;
    // Together with the outer start above and the inner end below, a single switch proves that one
    // ring is finished before the other begins.
    QCOMPARE(switches, 1);
    QVERIFY(!outer.back());
}

void TestHandAddSupports::layerAboveTheModelAddsNothing()
{
    // The block's top is at z 10, so a cut at 12 meets nothing: no placement follows, and no empty
    // undo step is left behind.
    hoverModel_(QVector3D(5, 5, 12), QVector3D(0, 0, 1));
    group->previewLayerSupports(false);
    QVERIFY(engine->placements.empty());
    QVERIFY(editor->undoRecords.empty());
}

void TestHandAddSupports::treeBranchSkipsCollidingSpots()
{
    editor->treeAnchor = QVector3D(5, 5, -3);
    // The first hover at x 3 is within the limit, the second at x 8 is beyond it.
    engine->collidesBeyondX = 6;
    hoverModel_(QVector3D(3, 5, 0), QVector3D(0, 0, -1));
    group->previewTreeBranch();
    // Without a touch tip: tip, joint and the pillar to the trunk.
    QCOMPARE(int(editor->highlightParts.size()), 3);
    // The preview array has fixed slots: 0 holds the pillar, 1 the joint and 3 the tip.
    SupportPart* tip = group->treePreview[3];
    SupportPart* pillar = group->treePreview[0];
    QVERIFY(tip && pillar && group->treePreview[1]);
    // The tip starts 0.2 inside the model, by the touch depth, and ends its length of 2.0 lower:
    // 0.2 - 2.0 = -1.8.
    QVERIFY((tip->start - QVector3D(3, 5, 0.2f)).length() < 1e-4f);
    QVERIFY((tip->end - QVector3D(3, 5, -1.8f)).length() < 1e-4f);
    QVERIFY(pillar->start == tip->end && pillar->end == editor->treeAnchor);
    // The branch takes the tip's lower radius at its top, 0.8 / 2, and the pillar radius at the
    // trunk, 1.0 / 2.
    QCOMPARE(pillar->sizeStart, 0.4f);
    QCOMPARE(pillar->sizeEnd, 0.5f);
    QCOMPARE(group->treePreview[1]->type, int(Joint));

    // Over a spot whose tip would cut the model the preview stays put.
    hoverModel_(QVector3D(8, 5, 0), QVector3D(0, 0, -1));
    group->previewTreeBranch();
    // The same tip object stays in its slot, so a refused spot neither removes nor rebuilds the
    // branch.
    QCOMPARE(group->treePreview[3], tip);
    QVERIFY((tip->start - QVector3D(3, 5, 0.2f)).length() < 1e-4f);
    QCOMPARE(int(group->parts.size()), 3);

    // The press keeps the last branch that fitted, as one step.
    group->commitTreeBranch();
    QCOMPARE(int(editor->undoRecords.size()), 1);
    QCOMPARE(int(editor->undoRecords.back().parts.front().size()), 3);
    QVERIFY(editor->highlightParts.empty());
    QVERIFY(std::all_of(std::begin(group->treePreview), std::end(group->treePreview),
                        [](SupportPart* p) { return !p; }));
    // The count is still 3: the previewed parts themselves become the branch, and no copies are
    // added beside them.
    QCOMPARE(int(group->parts.size()), 3);
    // With no branch shown a press keeps nothing.
    group->commitTreeBranch();
    QCOMPARE(int(editor->undoRecords.size()), 1);
}

void TestHandAddSupports::treeGrowsFromTheTrunkJoint()
{
    // The placer of "add-tree" reports a trunk: the press goes on as a tree.
    editor->supportTypeIndex = 8;
    // HandEngine reports no trunk, so the test writes the anchor and both flags that the press
    // looks for.
    editor->treeAnchor = QVector3D(4, 5, -3);
    editor->treeAnchorKnown = true;
    editor->treeContinuation = true;
    hoverModel_(QVector3D(4, 5, 0), QVector3D(0, 0, -1));
    press_();
    QVERIFY(editor->treeAddActive);
    QCOMPARE(int(editor->undoRecords.size()), 1);
    // Hovers preview branches, presses over the model keep them.
    hoverModel_(QVector3D(2, 5, 0), QVector3D(0, 0, -1));
    hoverStep_();
    QCOMPARE(int(editor->highlightParts.size()), 3);
    press_();
    QCOMPARE(int(editor->undoRecords.size()), 2);
    QVERIFY(editor->treeAddActive);
    hoverModel_(QVector3D(6, 5, 0), QVector3D(0, 0, -1));
    hoverStep_();
    QCOMPARE(int(editor->highlightParts.size()), 3);
    // A press beside the models ends the tree and drops the branch shown.
    const int before = group->parts.size();
    hoverNothing_();
    press_();
    QVERIFY(!editor->treeAddActive && !editor->treeContinuation);
    QCOMPARE(group->parts.size(), before - 3);
    QCOMPARE(int(editor->undoRecords.size()), 2);
}

namespace {

// A tip, its joint and the pillar below it, standing at x, y.
struct HandSupport
{
    SupportPart* tip;
    SupportPart* joint;
    SupportPart* pillar;
};

// The joint reaches from z -1.4 to -2.2, so its centre at -1.8 is where the tip ends and the
// pillar starts. That shared point is what ties the three together and where a bridge is anchored.
HandSupport addHandSupport(SupportGroup* group, float x, float y)
{
    HandSupport s;
    s.tip = group->addPart(TopTip, {x, y, 0.2f}, {x, y, -1.8f});
    s.joint = group->addPart(Joint, {x, y, -1.4f}, {x, y, -2.2f});
    s.pillar = group->addPart(Pillar, {x, y, -1.8f}, {x, y, -5});
    return s;
}

} // namespace

// The number picks an entry of the parts array in the test, so both have to keep the same order.
// The lone joint has the right type but no tip or pillar meets it.
void TestHandAddSupports::bridgeStartsOnlyAtAJoint_data()
{
    QTest::addColumn<int>("pressed");
    QTest::addColumn<bool>("starts");
    QTest::newRow("the tip") << 0 << true;
    QTest::newRow("the joint") << 1 << true;
    QTest::newRow("the pillar") << 2 << false;
    QTest::newRow("a lone joint") << 3 << false;
}

void TestHandAddSupports::bridgeStartsOnlyAtAJoint()
{
    QFETCH(int, pressed);
    QFETCH(bool, starts);
    const HandSupport s = addHandSupport(group, 4, 5);
    SupportPart* lone = group->addPart(Joint, {8, 8, -1}, {8, 8, -2});
    SupportPart* parts[] = {s.tip, s.joint, s.pillar, lone};
    group->selection = {s.tip, s.joint, s.pillar};
    for (SupportPart* p : group->selection)
        p->setHighlighted();
    // Marker values: they show afterwards which of the two outcomes touched the anchor and the
    // click counter.
    editor->bridgeAnchor = QVector3D(1, 2, 3);
    group->bridgeClicks = 5;
    hoverPart_(parts[pressed]);
    group->beginBridge();
    QCOMPARE(editor->bridgeMode, starts);
    if (starts) {
        // Pressing the tip leads to its joint, so both starting rows end up with the same bridge
        // joint.
        QCOMPARE(group->bridgeJoint, s.joint);
        QVERIFY(s.joint->isHighlighted());
        QVERIFY(!s.tip->isHighlighted() && !s.pillar->isHighlighted());
        QVERIFY(group->selection.isEmpty());
        QVERIFY((editor->bridgeAnchor - QVector3D(4, 5, -1.8f)).length() < 1e-4f);
        QCOMPARE(editor->currentModelId, model->_m_id);
        // Starting a bridge leaves the counter alone, whereas the refused start below sets it to 0
        // and stores the old anchor as the last bridge point.
        QCOMPARE(group->bridgeClicks, 5);
    } else {
        QVERIFY(!group->bridgeJoint);
        QCOMPARE(group->lastBridgePoint, QVector3D(1, 2, 3));
        QCOMPARE(group->bridgeClicks, 0);
        QCOMPARE(group->selection.size(), 3);
    }
}

void TestHandAddSupports::bridgeMissesLowerTheCounter_data()
{
    QTest::addColumn<int>("pressed");
    QTest::newRow("the bridge joint") << 0;
    QTest::newRow("the previewed tip") << 1;
    QTest::newRow("a part attached at the joint") << 2;
    QTest::newRow("beside the models") << 3;
}

void TestHandAddSupports::bridgeMissesLowerTheCounter()
{
    QFETCH(int, pressed);
    const HandSupport s = addHandSupport(group, 4, 5);
    hoverPart_(s.tip);
    group->beginBridge();
    QVERIFY(editor->bridgeMode);
    hoverModel_(QVector3D(7, 5, 0), QVector3D(0, 0, -1));
    group->previewBridge();
    QVERIFY(group->pendingBridgeB);
    // The bridge runs from the new tip to the anchor, so its far end has to meet the joint's
    // centre.
    QVERIFY((group->pendingBridgeB->end - editor->bridgeAnchor).length() < 1e-5f);
    QCOMPARE(int(editor->highlightParts.size()), 1);
    // Keep one bridge, then press where no bridge can end.
    group->commitBridge();
    // A kept bridge raises the counter by one; each press that cannot end a bridge lowers it by
    // one, so it goes 1, 0, -1 below.
    QCOMPARE(group->bridgeClicks, 1);
    QCOMPARE(int(editor->undoRecords.size()), 1);
    QVERIFY(!group->pendingBridgeB);
    hoverModel_(QVector3D(2, 5, 0), QVector3D(0, 0, -1));
    group->previewBridge();
    // Filled after the second preview, because the first one's pointer was cleared by the commit.
    // The null entry stands for a press beside the models.
    SupportPart* targets[] = {s.joint, group->pendingBridgeB, s.pillar, nullptr};
    if (targets[pressed])
        hoverPart_(targets[pressed]);
    else
        hoverNothing_();
    group->commitBridge();
    QCOMPARE(group->bridgeClicks, 0);
    group->commitBridge();
    QCOMPARE(group->bridgeClicks, -1);
    QCOMPARE(int(editor->undoRecords.size()), 1);
    // A missed press discards nothing: the preview is still there for the next one.
    QVERIFY(group->pendingBridgeB);
}

void TestHandAddSupports::doubleClickTakesBackOnlyAnUnmeantBridge_data()
{
    QTest::addColumn<bool>("lastPressKept");
    QTest::addColumn<int>("tips");
    QTest::newRow("its first press kept a bridge") << true << 3;
    // Two tips remain: the support's own and that of the first bridge. The branch that was just
    // being previewed is dropped.
    QTest::newRow("its first press kept none") << false << 2;
}

void TestHandAddSupports::doubleClickTakesBackOnlyAnUnmeantBridge()
{
    QFETCH(bool, lastPressKept);
    QFETCH(int, tips);
    editor->state = QStringLiteral("edit");
    const HandSupport s = addHandSupport(group, 4, 5);
    hoverPart_(s.tip);
    // In the edit state a double click on a tip starts the bridge, and the pending flag is set
    // with it.
    editor->OnDoubleClick_delay();
    QVERIFY(editor->bridgeMode && editor->secondClickPending);
    hoverModel_(QVector3D(7, 5, 0), QVector3D(0, 0, -1));
    hoverStep_();
    press_();
    QCOMPARE(int(editor->undoRecords.size()), 1);
    // The double click that ends the bridge: its first press, then itself.
    hoverModel_(QVector3D(2, 5, 0), QVector3D(0, 0, -1));
    hoverStep_();
    // Aiming at the bridge's own joint makes the next press a miss, so it keeps no bridge and adds
    // no undo step.
    if (!lastPressKept)
        hoverPart_(s.joint);
    // A double click arrives as a press and release followed by the double-click event, so the
    // handler below runs after an ordinary press has done its work.
    press_();
    QCOMPARE(int(editor->undoRecords.size()), lastPressKept ? 2 : 1);
    editor->OnDoubleClick_delay();
    QVERIFY(!editor->bridgeMode && !editor->secondClickPending);
    // Only the step of the double click's own bridge goes; the first
    // bridge stays undoable.
    QCOMPARE(int(editor->undoRecords.size()), 1);
    // The cursor stands just behind the one record left, so the next undo reaches the first
    // bridge.
    QCOMPARE(int(editor->undoCursor), 1);
    QCOMPARE(countOf(group, TopTip), tips);
    QVERIFY(!group->pendingBridgeA && !group->pendingBridgeB);
}

void TestHandAddSupports::newAddKindDropsEveryPreview()
{
    editor->mbRealTimeAddSup = true;
    hoverModel_(QVector3D(4, 5, 0), QVector3D(0, 0, -1));
    hoverStep_();
    QCOMPARE(int(group->pendingAdded.size()), 2);
    QVERIFY(!editor->highlightParts.empty());
    editor->treeAnchor = QVector3D(5, 5, -3);
    group->previewTreeBranch();
    // Two kinds of preview exist at once here: 2 parts from the hover and 3 from the tree branch.
    QCOMPARE(int(group->parts.size()), 5);
    // Set to a real model first, so that the change to -1 below can be seen.
    editor->currentModelId = model->_m_id;

    editor->setSupportTypeIndex(3);
    QVERIFY(group->pendingAdded.empty());
    QVERIFY(group->parts.isEmpty());
    QVERIFY(editor->highlightParts.empty());
    QCOMPARE(editor->currentModelId, -1);
    // Dropping previews must not be undoable, as they were not part of any step.
    QVERIFY(editor->undoRecords.empty());
}

QTEST_MAIN(TestHandAddSupports)
#include "tst_HandAddSupports.moc"
