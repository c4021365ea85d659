/*
 * Exercises the group's rebuild calls, which take a chain of parts and a changed setting and swap
 * the affected parts for new ones. Each call leaves three traces that the tests compare: the chain
 * now holds the new parts, removedNow the old ones and addedNow the replacements, in a fixed order
 * that most tests spell out. A value that changes nothing, or a chain that can't be rebuilt, must
 * leave both lists empty and the group's snapshot as it was. Removed parts stay alive, so tests go
 * on reading their old geometry until cleanup() deletes them.
 */
#include <QTest>

#include <cmath>

#include "PartSnapshot.h"
#include "SupportTestKit.h"
#include "core/Model.h"
#include "support/RaftBuilder.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

using PartSnapshot::close;

namespace {

// Balls and joints are stored as a vertical diameter from top to bottom, so their centre is the
// midpoint of start and end.
QVector3D centreOf(const SupportPart* part)
{
    return (part->start + part->end) / 2.0f;
}

// Finds the first match without relying on the chain's order. It returns null if there is none,
// and the callers here use the result unchecked, so the type must be in the chain.
SupportPart* ofType(const QVector<SupportPart*>& chain, int type)
{
    for (SupportPart* part : chain)
        if (part->type == type)
            return part;
    return nullptr;
}

} // namespace

// The rebuilds on hand-made chains, as the selectors would hand them over.
class TestSupportRebuild : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void middlePillar_data();
    void middlePillar();
    void pillarConnectorTakesTheThinnerPillar();
    void baseThickness_data();
    void baseThickness();
    void baseShape_data();
    void baseShape();
    void tip_data();
    void tip();
    void contactBallKeepsItsOutermostPoint();
    void touchDepthMovesTipAndBall();
    void chainWithAPartGoneIsSkipped();
    void raftNeedsARaftBox();
    void raftRecordsEveryPiece();
    void raftThinnerThanThePillarsStandIsRefused_data();
    void raftThinnerThanThePillarsStandIsRefused();
    void smallPillarShapeKeepsTheDepths();
    void smallPillarLowerDepth();
    void smallPillarDiameter_data();
    void smallPillarDiameter();

private:
    SupportPart* add(int type, const QVector3D& start, const QVector3D& end, float r0, float r1);
    // Pillar of radius 0.5 from z 10 down onto a foot and a base on the
    // platform (z 0), a joint on its top: [pillar, foot, base, joint].
    QVector<SupportPart*> pillarOnBase(float x = 0.0f);
    void expectNothingRecorded(const QStringList& before);

    Model* model = nullptr;
    SupportGroup* group = nullptr;
    SupportPara* para = nullptr;
};

void TestSupportRebuild::init()
{
    para = SupportPara::getInstance();
    para->supportDensity = 50;
    para->supportTipShape = "Cone";
    para->supportMiddleShape = "Cylinder";
    para->supportMiddleDiameter = 1.0;
    para->supportBottomShape = "Cone";
    para->supportBottomDiameter = 4.0;
    para->supportBottomThickness = 1.0;
    para->raftThickness = 0.5;
    para->raftShape = "Bottom connected";
    model = new Model("m.stl");
    ModelSet::getInstance()->addModel(model);
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    // Matches the chains made by pillarOnBase(), whose bases end at z 0.
    group->platformLevel = 0.0f;
}

// The removed parts are no longer in the group, so they are deleted here. The added ones are still
// in it, so their list is only cleared; deleting them too would free them twice.
void TestSupportRebuild::cleanup()
{
    // What the rebuilds took out belongs to nobody without an undo list.
    qDeleteAll(group->removedNow);
    group->removedNow.clear();
    group->addedNow.clear();
    SupportTestKit::clearScene();
}

SupportPart* TestSupportRebuild::add(int type, const QVector3D& start, const QVector3D& end, float r0, float r1)
{
    SupportPart* part = group->addPart(type, start, end, true, r0, r1);
    // Parts start out highlighted, as if selected, so the tests can tell which replacements take
    // the highlight over.
    part->setHighlighted();
    return part;
}

// The parts join the group from the bottom up but are returned in another order; the tests index
// into the returned one, with 0 the pillar, 1 the foot, 2 the base and 3 the joint.
QVector<SupportPart*> TestSupportRebuild::pillarOnBase(float x)
{
    SupportPart* base = add(Base, {x, 0, 1}, {x, 0, 0}, 0.3f, 2.0f);
    SupportPart* foot = add(PillarFoot, {x, 0, 2}, {x, 0, 1}, 0.5f, 1.5f);
    // The pillar ends 0.002 below the foot's top at 2, a small overlap that the rebuilds must
    // keep.
    SupportPart* pillar = add(Pillar, {x, 0, 10}, {x, 0, 1.998f}, 0.5f, 0.5f);
    // The joint's radius is 1.04 times the pillar's: 0.5 * 1.04 = 0.52, centred on the pillar's
    // top at 10.
    SupportPart* joint = add(Joint, {x, 0, 10.52f}, {x, 0, 9.48f}, 0.52f, 0.52f);
    return {pillar, foot, base, joint};
}

// Call it with a snapshot taken after the scene is complete and just before the rebuild. A failing
// check leaves only this helper, but the test still counts as failed.
void TestSupportRebuild::expectNothingRecorded(const QStringList& before)
{
    QVERIFY(group->removedNow.empty());
    QVERIFY(group->addedNow.empty());
    QCOMPARE(PartSnapshot::of(group), before);
}

void TestSupportRebuild::middlePillar_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("radius"); // 0: nothing happens
    // A diameter that differs by 0.0005 counts as unchanged.
    QTest::newRow("1.0 to 1.0") << "middle_supportMiddleDiameter" << 1.0005f << 0.0f;
    QTest::newRow("1.0 to 1.4") << "middle_supportMiddleDiameter" << 1.4f << 0.7f;
    // For a shape key the number plays no part: the value is 0, yet the radius stays at 0.5.
    QTest::newRow("new shape, same size") << "middle_supportMiddleShape" << 0.0f << 0.5f;
}

void TestSupportRebuild::middlePillar()
{
    QFETCH(QString, key);
    QFETCH(float, value);
    QFETCH(float, radius);
    QVector<SupportPart*> chain = pillarOnBase();
    // The rebuild writes the new parts into the chain, so the old pointers are kept in a copy.
    const QVector<SupportPart*> old = chain;
    const QStringList before = PartSnapshot::of(group);
    group->rebuildMiddlePillar(key, value, chain, true);
    if (radius == 0.0f) {
        expectNothingRecorded(before);
        return;
    }
    // The pillar, its joint and its foot, in that order; the base stays.
    QCOMPARE(group->removedNow, (std::vector<SupportPart*>{old[0], old[3], old[1]}));
    QCOMPARE(int(group->addedNow.size()), 3);
    for (SupportPart* part : group->removedNow)
        QVERIFY(!group->parts.contains(part));
    SupportPart* pillar = chain[0];
    SupportPart* foot = chain[1];
    SupportPart* joint = chain[3];
    // The new parts take the places of the old ones in the chain, and the base keeps its own.
    QCOMPARE(chain[2], old[2]);
    QCOMPARE(foot->type, int(PillarFoot));
    // The foot is as tall as the pillar is wide. For diameter 1.4 it runs from z 1 up to 2.4, with
    // radius 0.7 at the top and 2.1 at the bottom, and the pillar then ends at 2.398.
    QVERIFY(close(foot->start.z() - foot->end.z(), 2 * radius));
    QVERIFY(close(foot->sizeStart, radius));
    QVERIFY(close(foot->sizeEnd, 3 * radius));
    QVERIFY(close(foot->end, QVector3D(0, 0, 1)));
    QVERIFY(close(pillar->start, QVector3D(0, 0, 10)));
    QVERIFY(close(pillar->end.z(), foot->start.z() - 0.002f));
    QVERIFY(close(pillar->sizeStart, radius));
    QVERIFY(pillar->isHighlighted());
    QVERIFY(close(centreOf(joint), QVector3D(0, 0, 10)));
    QVERIFY(close(joint->sizeStart, 1.04f * radius));
}

// Slanted pillars that end on the rebuilt one are replaced with it. The connector is limited by
// the other pillar's radius of 0.3, although 0.7 is asked for.
void TestSupportRebuild::pillarConnectorTakesTheThinnerPillar()
{
    QVector<SupportPart*> chain = pillarOnBase();
    add(Pillar, {5, 0, 10}, {5, 0, 0}, 0.3f, 0.3f);
    SupportPart* connector = add(Pillar, {0, 0, 8}, {5, 0, 6}, 0.5f, 0.5f);
    SupportPart* lonely = add(Pillar, {0, 0, 5}, {-4, 0, 9}, 0.5f, 0.5f);
    group->rebuildMiddlePillar("middle_supportMiddleDiameter", 1.4f, chain, true);
    QVERIFY(!group->parts.contains(connector));
    QVERIFY(!group->parts.contains(lonely));
    // The pillar, its joint and its foot come first, so the two slanted pillars are at 3 and 4.
    QCOMPARE(int(group->addedNow.size()), 5);
    const SupportPart* toOther = group->addedNow[3];
    const SupportPart* free = group->addedNow[4];
    // The old connector has left the group but is still alive in removedNow, so its ends can be
    // compared.
    QVERIFY(close(toOther->start, connector->start) && close(toOther->end, connector->end));
    QVERIFY(close(toOther->sizeStart, 0.3f));
    // No pillar at the far end: the new diameter.
    QVERIFY(close(free->sizeStart, 0.7f));
    // The old connector was highlighted by add(), but its replacement isn't, as it doesn't belong
    // to the selected chain.
    QVERIFY(!toOther->isHighlighted());
}

void TestSupportRebuild::baseThickness_data()
{
    QTest::addColumn<float>("thickness");
    QTest::newRow("as it is") << 1.0f;
    QTest::newRow("thicker") << 2.0f;
}

void TestSupportRebuild::baseThickness()
{
    QFETCH(float, thickness);
    QVector<SupportPart*> chain = pillarOnBase();
    const QVector<SupportPart*> old = chain;
    const QStringList before = PartSnapshot::of(group);
    // The parameter is set before the call, just as the new value is passed along with it.
    para->supportBottomThickness = thickness;
    group->rebuildBase("middle_supportBottomThickness", thickness, chain);
    if (thickness == 1.0f) {
        expectNothingRecorded(before);
        return;
    }
    // A thicker base pushes up what stands on it, so foot and pillar are replaced too, from the
    // bottom up. The joint at the pillar's top stays.
    QCOMPARE(group->removedNow, (std::vector<SupportPart*>{old[2], old[1], old[0]}));
    const SupportPart* base = ofType(chain, Base);
    const SupportPart* foot = ofType(chain, PillarFoot);
    const SupportPart* pillar = ofType(chain, Pillar);
    QVERIFY(close(base->start, QVector3D(0, 0, 2)) && close(base->end, QVector3D(0, 0, 0)));
    // Cone: narrowing by 1.7 times the thickness, to no less than 0.1.
    QVERIFY(close(base->sizeStart, 0.1f) && close(base->sizeEnd, 2.0f));
    // The base now ends at 2. The foot starts 0.002 below that and keeps its height of 1, reaching
    // 2.998; the pillar again dips 0.002 into it and ends at 2.996. Its top stays at 10, so it
    // gets shorter.
    QVERIFY(close(foot->end.z(), 1.998f) && close(foot->start.z(), 2.998f));
    QVERIFY(close(foot->sizeStart, 0.5f) && close(foot->sizeEnd, 1.5f));
    QVERIFY(close(pillar->start, QVector3D(0, 0, 10)) && close(pillar->end.z(), 2.996f));
    QVERIFY(close(pillar->sizeStart, 0.5f));
    QVERIFY(base->isHighlighted() && foot->isHighlighted());
}

void TestSupportRebuild::baseShape_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<float>("top"); // radius at the top; 0: no change
    QTest::newRow("cylinder") << "Cylinder" << 2.0f;
    QTest::newRow("cube") << "Cube" << 2.0f;
    QTest::newRow("skate") << "Skate" << 0.3f;
    QTest::newRow("cone") << "Cone" << 0.3f;
    QTest::newRow("none") << "None" << 0.0f;
}

void TestSupportRebuild::baseShape()
{
    QFETCH(QString, shape);
    QFETCH(float, top);
    QVector<SupportPart*> chain = pillarOnBase();
    SupportPart* oldBase = chain[2];
    // The top radius is set to a value that no row expects, so copying it from the old base can't
    // pass for computing it from the shape.
    oldBase->sizeStart = 1.0f;
    const QStringList before = PartSnapshot::of(group);
    para->supportBottomShape = shape;
    group->rebuildBase("middle_supportBottomShape", 0.0f, chain);
    if (top == 0.0f) {
        expectNothingRecorded(before);
        return;
    }
    // The height stays the same, so the foot and pillar on top needn't move and only the base is
    // replaced.
    QCOMPARE(group->removedNow, std::vector<SupportPart*>{oldBase});
    const SupportPart* base = chain[2];
    QCOMPARE(base->type, int(Base));
    QCOMPARE(base->start, oldBase->start);
    QCOMPARE(base->end, oldBase->end);
    QVERIFY(close(base->sizeStart, top) && close(base->sizeEnd, 2.0f));
}

// The tip has radii 0.2 and 0.4, so diameters 0.4 and 0.8 are the unchanged cases. Only a new
// upper diameter together with a ball moves the start, onto the ball's centre at (10.2 + 9.6) / 2
// = 9.9.
void TestSupportRebuild::tip_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("withBall");
    QTest::addColumn<QVector3D>("start");
    QTest::addColumn<float>("upRadius"); // 0: nothing happens
    QTest::addColumn<float>("downRadius");
    const QVector3D tipStart(0, 0, 10), ballCentre(0, 0, 9.9f);
    QTest::newRow("up, with ball") << "middle_supportTipUpDiameter" << 0.6f << true << ballCentre << 0.3f << 0.4f;
    QTest::newRow("up, no ball") << "middle_supportTipUpDiameter" << 0.6f << false << tipStart << 0.3f << 0.4f;
    QTest::newRow("up unchanged") << "middle_supportTipUpDiameter" << 0.4f << true << tipStart << 0.0f << 0.0f;
    QTest::newRow("down, with ball") << "middle_supportTipDownDiameter" << 1.0f << true << tipStart << 0.2f << 0.5f;
    QTest::newRow("down unchanged") << "middle_supportTipDownDiameter" << 0.8f << false << tipStart << 0.0f << 0.0f;
    QTest::newRow("shape") << "middle_supportTipShape" << 0.0f << false << tipStart << 0.2f << 0.4f;
}

void TestSupportRebuild::tip()
{
    QFETCH(QString, key);
    QFETCH(float, value);
    QFETCH(bool, withBall);
    QFETCH(QVector3D, start);
    QFETCH(float, upRadius);
    QFETCH(float, downRadius);
    SupportPart* oldTip = add(TopTip, {0, 0, 10}, {0, 0, 8}, 0.2f, 0.4f);
    // Depth and contact point are set to values of their own, so the checks below show that they
    // were carried over to the new tip.
    oldTip->touchDepthStart = 0.15f;
    oldTip->contact.point = QVector3D(0, 0, 10.1f);
    QVector<SupportPart*> chain{oldTip};
    SupportPart* oldBall = nullptr;
    if (withBall) {
        oldBall = add(TopBall, {0, 0, 10.2f}, {0, 0, 9.6f}, 0.3f, 0.3f);
        chain.append(oldBall);
    }
    const QStringList before = PartSnapshot::of(group);
    group->rebuildTip(key, value, chain);
    if (upRadius == 0.0f) {
        expectNothingRecorded(before);
        return;
    }
    const SupportPart* tip = chain[0];
    // The old tip is still held in removedNow, so the new one can't have been given the same
    // address and the pointers can be compared.
    QVERIFY(tip != oldTip && !group->parts.contains(oldTip));
    QVERIFY(close(tip->start, start));
    QVERIFY(close(tip->end, QVector3D(0, 0, 8)));
    QVERIFY(close(tip->sizeStart, upRadius) && close(tip->sizeEnd, downRadius));
    // Its contact and depth go with it.
    QVERIFY(close(tip->touchDepthStart, 0.15f));
    QCOMPARE(tip->contact.point, QVector3D(0, 0, 10.1f));
    QVERIFY(close(tip->tiltAngle, 0.0f));
    QVERIFY(tip->isHighlighted());
    if (!withBall)
        return;
    const SupportPart* ball = chain[1];
    // The ball is replaced in every row that has one, even if only the lower diameter changes, but
    // its centre and radius stay.
    QVERIFY(ball != oldBall);
    QVERIFY(close(centreOf(ball), QVector3D(0, 0, 9.9f)));
    QVERIFY(close(ball->sizeStart, 0.3f));
    QCOMPARE(group->removedNow, (std::vector<SupportPart*>{oldTip, oldBall}));
}

// Shrinking the ball must not pull it away from the model. Its radius goes from 0.3 to 0.2, so its
// centre moves 0.1 outward along the tip's axis, to about (0, 0.071, 10.071), and the farthest
// point stays where it was.
void TestSupportRebuild::contactBallKeepsItsOutermostPoint()
{
    // A slanted tip: its axis runs at 45 degrees.
    SupportPart* oldTip = add(TopTip, {0, 0, 10}, {0, -2, 8}, 0.2f, 0.4f);
    SupportPart* oldBall = add(TopBall, {0, 0, 10.3f}, {0, 0, 9.7f}, 0.3f, 0.3f);
    QVector<SupportPart*> chain{oldTip, oldBall};
    const QVector3D u = (oldTip->start - oldTip->end).normalized();
    const QVector3D outermost = centreOf(oldBall) + u * 0.3f;
    group->rebuildContactBall("middle_supportTouchTipDiameter", 0.4f, chain);
    const SupportPart* tip = ofType(chain, TopTip);
    const SupportPart* ball = ofType(chain, TopBall);
    QVERIFY(ball != oldBall && tip != oldTip);
    QVERIFY(close(centreOf(ball), QVector3D(0, 0, 10) + u * 0.1f));
    QVERIFY(close(centreOf(ball) + u * ball->sizeStart, outermost));
    QVERIFY(close(ball->sizeStart, 0.2f));
    // The tip follows the ball's centre while its lower end stays. The shift is along the axis, so
    // the tilt remains 45 degrees.
    QVERIFY(close(tip->start, centreOf(ball)));
    QVERIFY(close(tip->end, oldTip->end));
    QVERIFY(close(tip->tiltAngle, 45.0f, 1e-3f));
    QCOMPARE(group->removedNow, (std::vector<SupportPart*>{oldBall, oldTip}));

    // Empties the record for a second call on the updated chain. The old parts are then listed
    // nowhere, which is why they are deleted by hand at the end.
    group->removedNow.clear();
    group->addedNow.clear();
    const QStringList before = PartSnapshot::of(group);
    group->rebuildContactBall("middle_supportTouchTipDiameter", 0.4005f, chain);
    expectNothingRecorded(before);
    qDeleteAll(std::vector<SupportPart*>{oldBall, oldTip});
}

void TestSupportRebuild::touchDepthMovesTipAndBall()
{
    SupportPart* oldTip = add(TailTip, {0, 0, 2}, {0, 0, 4}, 0.2f, 0.4f);
    oldTip->touchDepthStart = 0.3f;
    SupportPart* oldBall = add(TailBall, {0, 0, 2.3f}, {0, 0, 1.7f}, 0.3f, 0.3f);
    QVector<SupportPart*> chain{oldTip, oldBall};
    // The depth grows from 0.3 to 0.5, and only the difference moves the tip's start and the ball,
    // both from z 2 to 1.8. The tip's other end stays at 4.
    group->rebuildTouchDepth("middle_supportTipTouchDepth", 0.5f, chain);
    // Tail tips reach down: 0.2 further along the axis is 0.2 lower.
    QCOMPARE(group->removedNow, (std::vector<SupportPart*>{oldTip, oldBall}));
    QVERIFY(close(chain[0]->start, QVector3D(0, 0, 1.8f)));
    QVERIFY(close(chain[0]->end, QVector3D(0, 0, 4)));
    QVERIFY(close(chain[0]->touchDepthStart, 0.5f));
    QVERIFY(close(centreOf(chain[1]), QVector3D(0, 0, 1.8f)));
    QCOMPARE(chain[1]->type, int(TailBall));
}

void TestSupportRebuild::chainWithAPartGoneIsSkipped()
{
    SupportPart* tip = add(TopTip, {0, 0, 10}, {0, 0, 8}, 0.2f, 0.4f);
    // This ball is never added to the group, like a part that was deleted after the chain had been
    // collected. The whole chain is then refused, including the tip that is still there.
    auto* gone = new SupportPart(TopBall, {0, 0, 10.3f}, {0, 0, 9.7f}, 0.3f, 0.3f);
    QVector<SupportPart*> chain{tip, gone};
    const QStringList before = PartSnapshot::of(group);
    group->rebuildTip("middle_supportTipUpDiameter", 0.8f, chain);
    group->rebuildTouchDepth("middle_supportTipTouchDepth", 0.8f, chain);
    expectNothingRecorded(before);
    delete gone;
}

void TestSupportRebuild::raftNeedsARaftBox()
{
    add(Pillar, {0, 0, 5}, {0, 0, 0.5f}, 0.5f, 0.5f);
    add(Pillar, {6, 0, 5}, {6, 0, 0.5f}, 0.5f, 0.5f);
    RaftBuilder().build(model, false, 10000);
    // The box is emptied after the raft was built, so pieces exist but there is no area left to
    // scale.
    group->raftBox.setEmpty();
    QVector<SupportPart*> chain{group->parts.first()};
    const QStringList before = PartSnapshot::of(group);
    group->rebuildRaft("middle_raftAreaRatio", 120.0f, chain);
    expectNothingRecorded(before);
}

void TestSupportRebuild::raftRecordsEveryPiece()
{
    model->_m_position = QVector3D(0, 0, 3);
    model->_m_lift = 2;
    // Platform and pillar ends are both at -5 here, as model position and lift require, instead of
    // the 0 set by init().
    group->platformLevel = -5.0f;
    for (const QVector2D& foot : {QVector2D(0, 0), QVector2D(6, 0), QVector2D(0, 8)})
        add(Pillar, QVector3D(foot, 0), QVector3D(foot, -5), 0.5f, 0.5f);
    RaftBuilder().build(model, false, 10000);
    std::vector<SupportPart*> oldPieces;
    for (SupportPart* part : group->parts)
        if (part->type == RaftPiece)
            oldPieces.push_back(part);
    // Three pads and the two strips between them.
    QCOMPARE(int(oldPieces.size()), 5);
    // A model without triangles has no footprint: the box a project file
    // would restore.
    const float record[5] = {-2, 8, -2, 10, 0.5f};
    // The box reaches 2 beyond the feet, which span 0..6 and 0..8, and the last number equals the
    // raft thickness of 0.5.
    group->restoreRaftBox(record);
    QVERIFY(!group->raftBox.isEmpty());
    QVector<SupportPart*> chain{group->parts.first()};

    // Thinner than the pillars stand above the platform: nothing.
    group->rebuildRaft("middle_raftThickness", -0.5f, chain);
    QVERIFY(group->removedNow.empty() && group->addedNow.empty());

    group->rebuildRaft("middle_raftAreaRatio", 120.0f, chain);
    std::vector<SupportPart*> removed = group->removedNow;
    // Both lists are sorted by address because only the set of removed pieces matters, not their
    // order.
    std::sort(removed.begin(), removed.end());
    std::sort(oldPieces.begin(), oldPieces.end());
    QCOMPARE(removed, oldPieces);
    QCOMPARE(int(group->addedNow.size()), 5);
    for (int i = 0; i < 5; ++i) {
        SupportPart* piece = group->addedNow[size_t(i)];
        QCOMPARE(piece->type, int(RaftPiece));
        QVERIFY(piece->isHighlighted());
        QVERIFY(group->parts.contains(piece));
        // The new pieces fill the chain's first five places. With the pillar it began with, that
        // makes six.
        QCOMPARE(chain[i], piece);
    }
    QCOMPARE(chain.size(), 6);
    QVERIFY(!group->raftOutlines.empty());
}

void TestSupportRebuild::raftThinnerThanThePillarsStandIsRefused_data()
{
    // The plate lies at -5 under the model's lift; the level the group
    // noted may be older than that lift, or never noted at all.
    QTest::addColumn<float>("notedLevel");
    QTest::newRow("noted at the present lift") << -5.0f;
    QTest::newRow("noted at an older lift") << -1.0f;
    QTest::newRow("never noted") << 0.0f;
}

// The plate lies at -(3 + 2) = -5 and the pillars end at -4, so they stand 1 above it and a raft
// of 0.5 can't reach them. Measured from a noted level of -1 or 0 they would seem to end below the
// plate, so the level has to come from the model.
void TestSupportRebuild::raftThinnerThanThePillarsStandIsRefused()
{
    QFETCH(float, notedLevel);
    model->_m_position = QVector3D(0, 0, 3);
    model->_m_lift = 2;
    group->platformLevel = notedLevel;
    // The pillars stand on a raft 1 thick.
    for (const QVector2D& foot : {QVector2D(0, 0), QVector2D(6, 0)})
        add(Pillar, QVector3D(foot, 0), QVector3D(foot, -4), 0.5f, 0.5f);
    RaftBuilder().build(model, false, 10000);
    const float record[5] = {-2, 8, -2, 2, 1.0f};
    group->restoreRaftBox(record);
    QVector<SupportPart*> chain{group->parts.first()};
    const QStringList before = PartSnapshot::of(group);
    // Thinner, the raft would leave every pillar's foot above it.
    group->rebuildRaft("middle_raftThickness", 0.5f, chain);
    expectNothingRecorded(before);
}

void TestSupportRebuild::smallPillarShapeKeepsTheDepths()
{
    SupportPart* pillar = add(SmallPillar, {0, 0, 6}, {3, 0, 4}, 0.25f, 0.25f);
    pillar->touchDepthStart = 0.2f;
    pillar->touchDepthEnd = 0.3f;
    QVector<SupportPart*> chain{pillar};
    group->rebuildSmallPillarContact("middle_supportMiddleSmallPillarShape", 0.0f, chain);
    QCOMPARE(group->removedNow, std::vector<SupportPart*>{pillar});
    QVERIFY(close(chain[0]->start, pillar->start) && close(chain[0]->end, pillar->end));
    QVERIFY(close(chain[0]->touchDepthStart, 0.2f));
    QVERIFY(close(chain[0]->touchDepthEnd, 0.3f));
    // The group keeps its own pointer to the small pillar, which must move on to the replacement,
    // since the old part has left the group.
    QCOMPARE(group->smallPillar, chain[0]);
}

void TestSupportRebuild::smallPillarLowerDepth()
{
    SupportPart* pillar = add(SmallPillar, {0, 0, 6}, {3, 0, 2}, 0.25f, 0.25f);
    pillar->touchDepthStart = 0.2f;
    pillar->touchDepthEnd = 0.3f;
    SupportPart* top = add(Joint, {0, 0, 6.25f}, {0, 0, 5.75f}, 0.25f, 0.25f);
    SupportPart* bottom = add(Joint, {3, 0, 2.25f}, {3, 0, 1.75f}, 0.25f, 0.25f);
    // Tells the group which joint is current, so that the check further down can see the pointer
    // follow the new joint.
    group->smallPillarJoint = bottom;
    QVector<SupportPart*> chain{pillar, top, bottom};
    group->rebuildSmallPillarContact("middle_supportMiddleSmallPillarLowerContactDepth", 0.8f, chain);
    const QVector3D u = (pillar->start - pillar->end).normalized();
    // The depth grows by 0.8 - 0.3 = 0.5. The axis is (-0.6, 0, 0.8), so the lower end moves from
    // (3, 0, 2) to (3.3, 0, 1.6).
    const QVector3D end = pillar->end - u * 0.5f;
    QCOMPARE(int(group->addedNow.size()), 2);
    // The joint is recorded before the pillar, although the pillar comes first in the chain.
    QCOMPARE(group->addedNow[0]->type, int(Joint));
    QCOMPARE(group->addedNow[1], chain[0]);
    QVERIFY(close(chain[0]->start, pillar->start) && close(chain[0]->end, end));
    QVERIFY(close(chain[0]->touchDepthStart, 0.2f) && close(chain[0]->touchDepthEnd, 0.8f));
    // The upper end didn't move, so its joint is kept as it is.
    QCOMPARE(chain[1], top);
    QVERIFY(close(centreOf(chain[2]), end));
    QCOMPARE(group->smallPillarJoint, chain[2]);
    QVERIFY(close(group->smallPillarAnchor, pillar->start));

    // An end resting on a pillar has no depth to change.
    group->removedNow.clear();
    group->addedNow.clear();
    // This pillar runs through the small pillar's upper end at (0, 0, 6). The asked depth of 0.6
    // differs from 0.2, yet nothing may change.
    add(Pillar, {0, 0, 9}, {0, 0, 0}, 0.5f, 0.5f);
    const QStringList before = PartSnapshot::of(group);
    group->rebuildSmallPillarContact("middle_supportMiddleSmallPillarUpperContactDepth", 0.6f, chain);
    expectNothingRecorded(before);
    // Clearing the lists above dropped the last record of these two, so cleanup() won't find them.
    qDeleteAll(std::vector<SupportPart*>{pillar, bottom});
}

// The number of parts replaced is the pillar plus each joint in the chain. The unchanged row
// passes 0.5, twice the present radius of 0.25.
void TestSupportRebuild::smallPillarDiameter_data()
{
    QTest::addColumn<bool>("startJoint");
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("replaced"); // 0: nothing happens
    QTest::newRow("both joints") << true << 0.8f << 3;
    QTest::newRow("joint at the end only") << false << 0.8f << 2;
    QTest::newRow("unchanged") << true << 0.5f << 0;
}

void TestSupportRebuild::smallPillarDiameter()
{
    QFETCH(bool, startJoint);
    QFETCH(float, value);
    QFETCH(int, replaced);
    SupportPart* pillar = add(SmallPillar, {0, 0, 6}, {0, 3, 2}, 0.25f, 0.25f);
    pillar->touchDepthStart = 0.2f;
    pillar->touchDepthEnd = 0.3f;
    QVector<SupportPart*> chain{pillar};
    // Without this joint the end joint moves up to index 1, so a place in the chain doesn't tell
    // which end a joint belongs to.
    if (startJoint)
        chain.append(add(Joint, {0, 0, 6.25f}, {0, 0, 5.75f}, 0.25f, 0.25f));
    chain.append(add(Joint, {0, 3, 2.25f}, {0, 3, 1.75f}, 0.25f, 0.25f));
    const QStringList before = PartSnapshot::of(group);
    group->rebuildSmallPillarDiameter(value, chain);
    if (replaced == 0) {
        expectNothingRecorded(before);
        return;
    }
    QCOMPARE(int(group->removedNow.size()), replaced);
    QCOMPARE(chain.size(), replaced);
    QVERIFY(close(chain[0]->sizeStart, 0.4f));
    // A new diameter resets both contact depths to 0, whereas a new shape keeps them.
    QCOMPARE(chain[0]->touchDepthStart, 0.0f);
    QCOMPARE(chain[0]->touchDepthEnd, 0.0f);
    QCOMPARE(group->smallPillar, chain[0]);
    // The last joint sits on the pillar's lower end, whatever its place.
    QVERIFY(close(centreOf(chain.last()), QVector3D(0, 3, 2)));
    QVERIFY(close(chain.last()->sizeStart, 0.4f));
    // The old joints were highlighted by add(), but the one rebuilt at the lower end isn't.
    QVERIFY(!chain.last()->isHighlighted());
    if (startJoint)
        QVERIFY(close(centreOf(chain[1]), QVector3D(0, 0, 6)));
}

QTEST_MAIN(TestSupportRebuild)
#include "tst_SupportRebuild.moc"
