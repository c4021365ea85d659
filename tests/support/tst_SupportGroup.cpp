#include <QMatrix4x4>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <thread>

#include "MeshChecks.h"
#include "SupportTestKit.h"
#include "core/MeshElement.h"
#include "core/ViewStatePort.h"
#include "support/SupportEngine.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"

namespace {
// Appends the part to the list directly instead of going through group.addPart(), so it gets no
// mesh here. Tests that look at triangles or boxes call the group's own method or add a triangle
// themselves. The returned pointer is the one the group holds.
SupportPart* addPart(SupportGroup& group, int type, const QVector3D& start, const QVector3D& end)
{
    auto* part = new SupportPart();
    part->type = type;
    part->start = start;
    part->end = end;
    // Only the start size is set. loadedSmallPillarsStandUpright() relies on this 0.5 to see which
    // end the size belongs to afterwards.
    part->sizeStart = 0.5f;
    group.parts.append(part);
    return part;
}

// A joint whose centre sits on a tail tip's start, or one far from any.
void addJoint(SupportGroup& group, bool onTailTip, float x)
{
    // The tail tip starts at (x, 0, 0). The joint below runs from z 0.2 to z -0.2, so its centre
    // is (0.2 - 0.2) / 2 = 0, exactly on that start. Without the tip the group has nothing near
    // this centre, because callers space the joints 10 apart.
    if (onTailTip)
        addPart(group, 2, {x, 0, 0}, {x, 0, -1});
    addPart(group, 9, {x, 0, 0.2f}, {x, 0, -0.2f});
}

// Builds an axis-aligned square, corners listed counter-clockwise, as either an outer border or a
// hole. The bounds are taken from the polygon itself, so the two cannot disagree.
RaftOutline square(float min, float max, bool outer)
{
    RaftOutline o;
    o.polygon = {{min, min}, {max, min}, {max, max}, {min, max}};
    o.outer = outer;
    o.bounds = Box2f::fromPoints(o.polygon);
    return o;
}

// Places a tip and a pillar for every request, as the generator would.
class PlacingEngine : public SupportEngine
{
public:
    explicit PlacingEngine(SupportGroup* g) : group(g) {}
    // Reports no raft footprint: a null record goes with size 0, so a caller that honours the size
    // reads nothing.
    std::unique_ptr<float[]> raftFootprintRecord(int, int& size) override
    {
        size = 0;
        return nullptr;
    }
    SupportGroup* restoreRaftFootprint(int, const float*) override { return group; }
    // A point at z 10 gives a tip from z 10 to 8 and a pillar from z 8 to 2; the two share the
    // point at z 8. The tip is appended first and the pillar last, and
    // singleSupportsAreRecordedOrPreviewed() depends on that order. The direction and the flags
    // are ignored.
    void placeSingleSupport(const QVector3D& point, const QVector3D&, bool, bool, bool) override
    {
        group->appendPart(new SupportPart(TopTip, point, point - QVector3D(0, 0, 2), 0.2f, 0.4f));
        group->appendPart(new SupportPart(Pillar, point - QVector3D(0, 0, 2), point - QVector3D(0, 0, 8), 0.5f, 0.5f));
    }
    // Borrowed, not owned. It has to be the group this engine is installed in, since the parts are
    // appended there.
    SupportGroup* group;
};

// A run that places one tip and leaves a number of points without one.
class LeavingEngine : public PlacingEngine
{
public:
    LeavingEngine(SupportGroup* g, int left) : PlacingEngine(g), left(left) {}
    // Sets the count outright rather than adding to it, so a run reports exactly the number given
    // to the constructor, whatever was there before.
    void runAutoSupport() override
    {
        group->appendPart(new SupportPart(TopTip, {0, 0, 10}, {0, 0, 8}, 0.2f, 0.4f));
        pointsWithoutTip = left;
    }
    int left;
};
} // namespace

// Qt Test runs the private slots as tests and feeds a slot from the one with the same name plus
// "_data", calling it once per row. Renaming one of a pair without the other leaves the test
// without its rows.
class TestSupportGroup : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void loadedJointsDecideTheNumbering_data();
    void loadedJointsDecideTheNumbering();
    void loadedSmallPillarsStandUpright();
    void groupsAreMadeOncePerModel();
    void clearWaitsForTheRenderPassOnceItDraws();
    void transformsMoveMeshesAndEnds();
    void rotationTurnsAboutTheOrigin();
    void copiesAreIndependent();
    void removalsAndSelection();
    void raftOutlineHolesWin_data();
    void raftOutlineHolesWin();
    void pillarQueries();
    void reachesPlatformByParts();
    void singleSupportsAreRecordedOrPreviewed();
    void abandonedPreviewsAreRemoved();
    void pointsLeftWithoutTipAreReported_data();
    void pointsLeftWithoutTipAreReported();
    void pendingClearIsWaitedFor_data();
    void pendingClearIsWaitedFor();
};

// Qt Test calls this after each test function and after each data row, also when a check failed
// and the function returned early. Groups made through the shared SupportSet must not reach the
// next test, and a painted flag left on would make later clears wait for a render pass.
void TestSupportGroup::cleanup()
{
    SupportTestKit::clearScene();
    ViewStatePort::instance()->firstFramePainted = false;
}

// The rows sit on both sides of one half. Renumbering needs more than half of the joints on tail
// tips: 3 of 5 (6 > 5) and 2 of 3 (4 > 3) pass, while 2 of 4 and 1 of 2 are exact halves and keep
// their numbers.
void TestSupportGroup::loadedJointsDecideTheNumbering_data()
{
    QTest::addColumn<int>("joints");
    QTest::addColumn<int>("onTailTips");
    QTest::addColumn<bool>("renumbered");
    QTest::newRow("2 of 4 keep") << 4 << 2 << false;
    QTest::newRow("3 of 5 renumber") << 5 << 3 << true;
    QTest::newRow("2 of 3 renumber") << 3 << 2 << true;
    QTest::newRow("1 of 2 keep") << 2 << 1 << false;
}

void TestSupportGroup::loadedJointsDecideTheNumbering()
{
    QFETCH(int, joints);
    QFETCH(int, onTailTips);
    QFETCH(bool, renumbered);
    SupportGroup group(1);
    // The first onTailTips joints get a tip and the rest stand alone. With 5 and 3, the joints at
    // x 0, 10 and 20 have one and those at 30 and 40 have none.
    for (int i = 0; i < joints; ++i)
        addJoint(group, i < onTailTips, float(10 * i));
    // The bar is no joint and sits off the row at y 5. It shows that the decision taken from the
    // joints applies to other types too: 10 becomes 9 when the joints go from 9 to 8.
    SupportPart* bar = addPart(group, 10, {0, 5, 0}, {1, 5, 0});
    group.normalizeLoadedParts();
    QCOMPARE(bar->type, renumbered ? 9 : 10);
    // Tail tips are skipped because they are type 2 under either numbering; the bar was compared
    // above.
    for (const SupportPart* part : group.parts) {
        if (part != bar && part->type != 2)
            QCOMPARE(part->type, renumbered ? 8 : 9);
    }
}

void TestSupportGroup::loadedSmallPillarsStandUpright()
{
    SupportGroup group(1);
    // Stored upside down, with its start at z 1 below its end at z 3. Loading has to swap the two
    // points but leave the sizes in their fields, so 0.5 stays the start size although the start
    // is now the upper end.
    SupportPart* small = addPart(group, 12, {0, 0, 1}, {0, 0, 3});
    small->sizeEnd = 0.7f;
    addPart(group, 7, {0, 0, 5}, {0, 0, 4});
    group.normalizeLoadedParts();
    QCOMPARE(small->start, QVector3D(0, 0, 3));
    QCOMPARE(small->end, QVector3D(0, 0, 1));
    QCOMPARE(small->sizeStart, 0.5f);
    QCOMPARE(small->sizeEnd, 0.7f);
}

void TestSupportGroup::groupsAreMadeOncePerModel()
{
    SupportSet* supports = SupportSet::getInstance();
    // Looking up must not create. The size check that follows would catch a find that quietly
    // added an empty group; only getSupportGroup() makes one, and a second call returns the same
    // pointer.
    QVERIFY(!supports->findSupportGroup(4242));
    QCOMPARE(supports->supportGroups.size(), 0);
    SupportGroup* group = supports->getSupportGroup(4242);
    QCOMPARE(supports->getSupportGroup(4242), group);
    QCOMPARE(supports->findSupportGroup(4242), group);
    QCOMPARE(supports->supportGroups.size(), 1);
    QCOMPARE(group->tolerance, 0.004f);
    QCOMPARE(group->tolerance2, 0.003f);
    QVERIFY(group->raftBox.isEmpty());
}

void TestSupportGroup::clearWaitsForTheRenderPassOnceItDraws()
{
    SupportGroup group(1);
    SupportPart* part = addPart(group, 3, {0, 0, 2}, {0, 0, 0});
    group.selection.append(part);
    // Gives the box some extent first, as otherwise the later isEmpty() check would hold without
    // clearSupports() doing anything.
    group.raftBox.extend(1, 1);
    QSignalSpy status(&group, &SupportGroup::statusBatChangeSig);
    // Once a frame has been painted, the parts may not be deleted on the spot. clearSupports()
    // then only marks them with clearPending, but selection and raft box are emptied at once and
    // the status signal goes out right away. Code running between the two steps still sees the old
    // parts.
    ViewStatePort::instance()->firstFramePainted = true;
    group.clearSupports();
    QCOMPARE(group.parts.size(), 1);
    QVERIFY(group.clearPending);
    QVERIFY(group.selection.isEmpty());
    QVERIFY(group.raftBox.isEmpty());
    QCOMPARE(status.count(), 1);
    // The render pass carries it out.
    SupportSet::getInstance()->clearIfPending(&group);
    QVERIFY(group.parts.isEmpty());
    QVERIFY(!group.clearPending);

    // Before the first frame there is no render pass to wait for, so the same call empties the
    // list immediately and leaves no pending mark.
    ViewStatePort::instance()->firstFramePainted = false;
    addPart(group, 3, {0, 0, 2}, {0, 0, 0});
    group.clearSupports();
    QVERIFY(group.parts.isEmpty());
    QVERIFY(!group.clearPending);
}

void TestSupportGroup::transformsMoveMeshesAndEnds()
{
    SupportGroup group(1);
    // Uses the group's own addPart(), because the box checks below need a part with a mesh.
    SupportPart* part = group.addPart(3, {1, 0, 4}, {1, 0, 0});
    QVERIFY(part);
    // Fills the cached box and marks the part as unchanged. Without these two lines the checks for
    // dirty and for invalid boxes could pass on a fresh part that the transform never touched.
    part->boundingBox();
    part->setDirty(false);
    QMatrix4x4 m;
    m.translate(5, 5, 5);
    m.rotate(90, 0, 0, 1);
    // The matrix takes 0 to (5, 5, 5), so subtracting m(0) cancels its translation. The start (1,
    // 0, 4) turns by 90 degrees to (0, 1, 4), and adding the origin gives (10, 1, 4).
    group.transformParts(m, QVector3D(10, 0, 0));
    // m(v) - m(0) + origin: the rotation alone, then the origin.
    QVERIFY((part->start - QVector3D(10, 1, 4)).length() < 1e-5f);
    QVERIFY((part->end - QVector3D(10, 1, 0)).length() < 1e-5f);
    QVERIFY(part->dirty && !part->box3DValid && !part->box2DValid);
    // The box is computed anew from the moved mesh. Its centre must lie on the moved axis at x 10,
    // y 1, which shows that the triangles moved together with the end points.
    const Box3f& box = part->boundingBox();
    QVERIFY(std::fabs((box.minX + box.maxX) / 2 - 10) < 1e-4f);
    QVERIFY(std::fabs((box.minY + box.maxY) / 2 - 1) < 1e-4f);
}

void TestSupportGroup::rotationTurnsAboutTheOrigin()
{
    SupportGroup group(1);
    SupportPart* part = addPart(group, 3, {1, 0, 5}, {1, 0, 1});
    // The helper makes no mesh, so one triangle is added whose first vertex equals the part's
    // start. Both must therefore land on the same point.
    part->mesh.addTriangle({1, 0, 5}, {2, 0, 5}, {1, 1, 5});
    const float origin[2] = {1, 2};
    // The angle is in radians. Coordinates are turned about zero and the origin is added
    // afterwards: (1, 0) becomes (0, 1), then with (1, 2) it becomes (1, 3). Turning about the
    // point (1, 2) itself would give (3, 2) instead. Heights stay as they are.
    group.rotateParts(M_PI / 2, origin);
    QVERIFY((part->start - QVector3D(1, 3, 5)).length() < 1e-6f);
    QVERIFY((part->end - QVector3D(1, 3, 1)).length() < 1e-6f);
    QVERIFY((part->mesh.elements[0]->_m_vertexDat[0] - QVector3D(1, 3, 5)).length() < 1e-6f);
}

void TestSupportGroup::copiesAreIndependent()
{
    SupportGroup source(1), copy(2);
    SupportPart* part = source.addPart(1, {0, 0, 4}, {0, 0, 2});
    QVERIFY(part);
    part->touchDepthStart = 0.3f;
    part->tiltAngle = 12;
    part->setHighlighted(0x123456);
    part->contactValid = true;
    copy.copySupportsFrom(&source);
    // Copying a group onto itself must change nothing. The size check below fails if this call
    // doubles the part or drops it.
    copy.copySupportsFrom(&copy);
    QCOMPARE(copy.parts.size(), 1);
    SupportPart* twin = copy.parts.first();
    QVERIFY(twin != part);
    QCOMPARE(twin->type, 1);
    QCOMPARE(twin->touchDepthStart, 0.3f);
    QCOMPARE(twin->tiltAngle, 12.0f);
    // The twin takes the part's present colour value but not its state: highlight and contact are
    // off, no reserve colour is kept (-1), and it is marked dirty.
    QCOMPARE(twin->color[0], part->color[0]);
    QCOMPARE(twin->reserveColor[0], -1.0f);
    QVERIFY(!twin->highlighted && !twin->contactValid && twin->dirty);
    QCOMPARE(MeshChecks::liveTriangles(twin->mesh), MeshChecks::liveTriangles(part->mesh));
    // Equal triangle counts alone would also hold for a shared mesh. Different element pointers
    // show that the twin has its own triangles.
    QVERIFY(twin->mesh.elements[0] != part->mesh.elements[0]);
}

void TestSupportGroup::removalsAndSelection()
{
    SupportGroup group(1);
    SupportPart* a = addPart(group, 3, {0, 0, 2}, {0, 0, 0});
    SupportPart* b = addPart(group, 3, {1, 0, 2}, {1, 0, 0});
    SupportPart* c = addPart(group, 3, {2, 0, 2}, {2, 0, 0});
    SupportPart outside;
    // The part lives on the stack and is not in the group. The call must neither remove nor delete
    // anything here, even with the flag set to true, since deleting a stack object is undefined
    // behaviour.
    group.removePart(&outside, true);
    QCOMPARE(group.parts.size(), 3);
    QVERIFY(group.containsAllParts({a, c}));
    // An empty list counts as contained, because no part in it is missing.
    QVERIFY(group.containsAllParts({}));
    QVERIFY(!group.containsAllParts({a, &outside}));

    for (SupportPart* p : {a, b})
        p->setHighlighted(-1);
    group.selection = {a, b};
    // Dropping a part from the selection also takes its highlight off, but the part stays in the
    // group. The other selected part keeps both.
    group.dropFromSelection({b});
    QCOMPARE(group.selection, QVector<SupportPart*>({a}));
    QVERIFY(!b->highlighted && a->highlighted);
    // With false only the highlight goes and the selection keeps its entry, which
    // removeSelection() needs a few lines further on.
    group.unhighlightSelection(false);
    QVERIFY(!a->highlighted);
    QCOMPARE(group.selection.size(), 1);
    QSignalSpy status(&group, &SupportGroup::statusBatChangeSig);
    group.removeSelection(true);
    QCOMPARE(group.parts, QList<SupportPart*>({b, c}));
    QVERIFY(group.selection.isEmpty());
    QCOMPARE(status.count(), 1);
    // With false the group lets go of the part without deleting it, so the test owns it and
    // deletes it at the end. The foreign part in the list is passed over.
    group.removeParts({c, &outside}, false);
    QCOMPARE(group.parts, QList<SupportPart*>({b}));
    delete c;
}

void TestSupportGroup::raftOutlineHolesWin_data()
{
    QTest::addColumn<bool>("holeFirst");
    QTest::newRow("outer first") << false;
    QTest::newRow("hole first") << true;
}

// Point (2, 2) lies only in the outer square, and the corner (10, 10) counts as inside. Point (5,
// 5) lies in both squares and must be rejected whichever outline comes first, so a search may not
// stop at the first outer outline that contains the point.
void TestSupportGroup::raftOutlineHolesWin()
{
    QFETCH(bool, holeFirst);
    SupportGroup group(1);
    group.raftOutlines.push_back(square(0, 10, true));
    group.raftOutlines.push_back(square(4, 6, false));
    if (holeFirst)
        std::swap(group.raftOutlines[0], group.raftOutlines[1]);
    QVERIFY(group.pointInRaftOutline({2, 2}));
    QVERIFY(group.pointInRaftOutline({10, 10}));
    QVERIFY(!group.pointInRaftOutline({5, 5}));
    QVERIFY(!group.pointInRaftOutline({11, 5}));
}

void TestSupportGroup::pillarQueries()
{
    SupportGroup group(1);
    // The ends differ by 0.003 in x over a height of 6, which still counts as vertical. The
    // slanted pillar moves 2 units over the same height and does not.
    SupportPart* vertical = addPart(group, 3, {0, 0, 8}, {0.003f, 0, 2});
    SupportPart* slanted = addPart(group, 3, {3, 0, 8}, {1, 0, 2});
    QVERIFY(group.isVerticalPillar(vertical));
    QVERIFY(!group.isVerticalPillar(slanted));
    QVERIFY(group.pointOnVerticalPillar({0.002f, 0, 5}));
    QVERIFY(group.pointOnVerticalPillar({0, 0, 8}));
    // The upper end at z 8 itself belongs to the pillar, while 0.01 above it is already off.
    QVERIFY(!group.pointOnVerticalPillar({0, 0, 8.01f}));
    // At z 7 the slanted pillar's axis is at x 3 - 2 / 6, about 2.67, so this point is near the
    // axis and not on it. It counts as on that pillar, yet the vertical query must ignore it
    // because the pillar is slanted.
    QVERIFY(!group.pointOnVerticalPillar({3, 0, 7}));
    QVERIFY(group.pointOnPillar({3, 0, 7}, slanted));
}

void TestSupportGroup::reachesPlatformByParts()
{
    auto* model = new Model("m.stl");
    // The lower face of the box, z -5, is the height to reach. A pillar ending at -4 stops short
    // of it and one ending at -6 gets there.
    model->_m_boxMin = QVector3D(-5, -5, -5);
    ModelSet::getInstance()->addModel(model);
    SupportGroup group(model->_m_id);
    QVERIFY(group.engine);
    group.engine->model = model;
    SupportPart* pillar = addPart(group, 3, {0, 0, -2}, {0, 0, -4});
    QVERIFY(!group.reachesPlatform());
    pillar->end.setZ(-6);
    QVERIFY(group.reachesPlatform());
    // Puts the pillar back to where it fell short, so the next answer can only come from the added
    // part of type 6.
    pillar->end.setZ(-4);
    addPart(group, 6, {0, 0, -1e8f}, {0, 0, -1e9f});
    QVERIFY(group.reachesPlatform());
    // With no model there is no box to compare with. The query must not follow the null pointer
    // and still answers true for these parts.
    group.engine->model = nullptr;
    QVERIFY(group.reachesPlatform());
}

void TestSupportGroup::singleSupportsAreRecordedOrPreviewed()
{
    SupportSet* editor = SupportSet::getInstance();
    SupportGroup* group = editor->getSupportGroup(77);
    // The group comes with an engine of its own, which is deleted before the pointer is replaced
    // so that it does not leak.
    delete group->engine;
    group->engine = new PlacingEngine(group);
    // The undo list belongs to the shared SupportSet, so it is emptied before records are counted.
    editor->clearUndoRedoList();
    // With true this is a preview: the new parts are remembered in pendingAdded and no undo record
    // is written. With false, as below, one record is written that holds the tip and the pillar
    // just placed.
    group->addSingleSupport({0, 0, 10}, {0, 0, -1}, true);
    QCOMPARE(int(group->pendingAdded.size()), 2);
    QCOMPARE(group->pendingAdded.front()->type, 3); // newest first
    QVERIFY(editor->undoRecords.empty());
    group->addSingleSupport({5, 0, 10}, {0, 0, -1}, false);
    QCOMPARE(int(editor->undoRecords.size()), 1);
    const SupportUndoRecord& record = editor->undoRecords.back();
    QCOMPARE(int(record.kind), 0);
    QCOMPARE(record.modelId, 77);
    QCOMPARE(int(record.parts.size()), 1);
    QCOMPARE(record.parts[0].size(), size_t(2));
    // The record is newest first as well: its first entry is the pillar, the part appended last.
    QCOMPARE(record.parts[0][0], group->parts.last());
    editor->clearUndoRedoList();
}

void TestSupportGroup::pointsLeftWithoutTipAreReported_data()
{
    QTest::addColumn<int>("left");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("several") << 7;
}

void TestSupportGroup::pointsLeftWithoutTipAreReported()
{
    QFETCH(int, left);
    SupportTestKit::RecordedMessages messages;
    SupportSet* editor = SupportSet::getInstance();
    SupportGroup* group = editor->getSupportGroup(79);
    delete group->engine;
    group->engine = new LeavingEngine(group, left);
    // The run and its completion slot are called one after the other from the test, so the report
    // is there as soon as the second call returns. For 7 points left, one message containing "7"
    // is expected.
    group->exec();
    group->supportAddDone_Slot(group);
    if (left == 0) {
        QVERIFY(messages.infos.isEmpty());
    } else {
        QCOMPARE(messages.infos.size(), 1);
        QVERIFY2(messages.infos.front().contains(QString::number(left)), qPrintable(messages.infos.front()));
    }
    // Told once: the next run starts counting afresh.
    QCOMPARE(group->engine->pointsWithoutTip, 0);
    editor->clearUndoRedoList();
}

void TestSupportGroup::abandonedPreviewsAreRemoved()
{
    SupportSet* editor = SupportSet::getInstance();
    SupportGroup* group = editor->getSupportGroup(78);
    // The return value tells whether there was nothing to give up: true here with no preview,
    // false below once a preview had to be removed.
    QVERIFY(group->abandonTreePreview());
    group->treePreview[1] = addPart(*group, 3, {0, 0, 2}, {0, 0, 0});
    editor->treeContinuation = true;
    editor->currentModelId = 78;
    QVERIFY(!group->abandonTreePreview());
    // The slot must be nulled together with the removal, or it would point to a part that is gone.
    // The editor's continuation flag and current model are reset in the same call.
    QVERIFY(group->parts.isEmpty() && !group->treePreview[1]);
    QVERIFY(!editor->treeContinuation);
    QCOMPARE(editor->currentModelId, -1);

    group->pendingBridgeA = addPart(*group, 3, {0, 0, 2}, {0, 0, 0});
    group->bridgeJoint = addPart(*group, 9, {0, 0, 2.2f}, {0, 0, 1.8f});
    group->bridgeJoint->setHighlighted(-1);
    editor->bridgeMode = true;
    // The group was empty before these two parts were added, so exactly one of them is removed and
    // the other stays without a highlight. Both pointers are cleared and bridge mode ends.
    group->abandonPendingEdit(false);
    QCOMPARE(group->parts.size(), 1);
    QVERIFY(!group->pendingBridgeA && !group->bridgeJoint);
    QVERIFY(!group->parts.first()->highlighted);
    QVERIFY(!editor->bridgeMode);
}

void TestSupportGroup::pendingClearIsWaitedFor_data()
{
    QTest::addColumn<bool>("viewPaints");
    QTest::newRow("the view's next frame clears") << true;
    QTest::newRow("no frame comes: the job clears") << false;
}

// A job that needs the group empty asks for the frame that does the put-off
// clear, and never waits for it forever.
void TestSupportGroup::pendingClearIsWaitedFor()
{
    QFETCH(bool, viewPaints);
    SupportGroup group(7);
    addPart(group, 3, {0, 0, 5}, {0, 0, 0});
    group.clearPending = true;
    ViewStatePort* view = ViewStatePort::instance();
    std::thread renderThread;
    QMetaObject::Connection frame;
    if (viewPaints) {
        // The direct connection runs the lambda inside the signal's emission. It only starts a
        // thread, so the clear really comes from another thread while the caller waits.
        frame = connect(view, &ViewStatePort::updateRequestSig, view,
                        [&] { renderThread = std::thread([&group] { group.clearParts(); }); },
                        Qt::DirectConnection);
    }
    QSignalSpy asked(view, &ViewStatePort::updateRequestSig);
    // With a frame coming, 5000 is a generous limit that the clear should end early. Without one
    // the wait has to run out, so 100 keeps that row short; the waiting side then clears the group
    // itself.
    group.waitForPendingClear(viewPaints ? 5000 : 100);
    // The thread uses the local group by reference, so it has to end before the group does, and
    // destroying a std::thread that is still joinable terminates the program. In the row without a
    // frame no thread was started and this is skipped.
    if (renderThread.joinable())
        renderThread.join();
    // The lambda refers to locals of this function while the view lives on, so a later update
    // request would reach dead variables. In the other row the connection is empty and the call
    // just returns false.
    disconnect(frame);
    QCOMPARE(asked.count(), 1);
    QVERIFY(!group.clearPending);
    QVERIFY(group.parts.isEmpty());
}

// Makes this file a program of its own. The test class is declared in a .cpp file, so the moc
// output has to be included here, after the class.
QTEST_MAIN(TestSupportGroup)
#include "tst_SupportGroup.moc"
