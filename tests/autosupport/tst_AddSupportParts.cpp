/*
 * Checks which parts AddSupportCtx appends to a support group and at what heights they end. init()
 * sets the parameters, registers a model without a mesh, points the context at that model's group
 * and puts the plate at z = -10 with no raft; a test then calls one of the add methods and reads
 * group->parts in order. addPillar() changes the bottom point it is given, and the tests read the
 * pillar's final foot from it.
 */
#include <QtTest>

#include "autosupport/AddSupportCtx.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "support/ModelContact.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportTestKit.h"
#include "supportmode/SupportSet.h"

class TestAddSupportParts : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pillarFootOnThePlate_data();
    void pillarFootOnThePlate();
    void longPillarGetsBaseAndCone();
    void jointBallBelowThePlateIsLeftOut_data();
    void jointBallBelowThePlateIsLeftOut();
    void mirroredTipKeepsItsContact();
    void shortPillarOnARaft_data();
    void shortPillarOnARaft();
    void mirroredPillarEndsAtTheSameRaftHeight();

private:
    QVector<int> partTypes() const;
    // A raft 1.5 thick whose outline covers x, y in [-2, 2].
    void addRaft();
    Model* model = nullptr;
    SupportGroup* group = nullptr;
    // Kept for the whole run, so init() has to reset the state that one test could pass on to the
    // next.
    AddSupportCtx ctx;
};

void TestAddSupportParts::init()
{
    SupportPara* para = SupportPara::getInstance();
    para->supportMiddleShape = "Cylinder";
    para->supportMiddleDiameter = 1.0;
    para->supportTipLength = 2.0;
    para->supportTipTouchDepth = 0.3;
    para->supportBottomShape = "None";
    para->supportBottomThickness = 0.5;
    model = new Model("part test");
    ModelSet::getInstance()->addModel(model);
    // Looked up by id once the model is in the set. The part counts in the tests hold only if this
    // group starts without parts.
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    group->raftBox.setEmpty();
    group->raftOutlines.clear();
    para->raftShape = "Cross grid";
    ctx.group = group;
    // A plate away from zero exposes heights that are measured from z = 0 instead of from baseZ.
    ctx.baseZ = -10.0f;
    ctx.raftTopCacheState = 0;
}

void TestAddSupportParts::cleanup()
{
    // The two pointers are dropped after the scene is cleared; init() fetches a new model and
    // group.
    SupportTestKit::clearScene();
    model = nullptr;
    group = nullptr;
}

// Types in the order the parts were added, so a comparison checks number, kind and sequence at
// once.
QVector<int> TestAddSupportParts::partTypes() const
{
    QVector<int> types;
    for (const SupportPart* part : group->parts)
        types << part->type;
    return types;
}

void TestAddSupportParts::pillarFootOnThePlate_data()
{
    QTest::addColumn<float>("above");
    QTest::addColumn<bool>("onPlate");
    QTest::newRow("0.001 above the plate") << 0.001f << true;
    QTest::newRow("0.003 above the plate") << 0.003f << false;
}

void TestAddSupportParts::pillarFootOnThePlate()
{
    QFETCH(float, above);
    QFETCH(bool, onPlate);
    QVector3D bottom(0, 0, ctx.baseZ + above);
    SupportPart* pillar = ctx.addPillar(QVector3D(0, 0, ctx.baseZ + 2), bottom, false, true, 0.2f, 0.3f);
    QVERIFY(pillar);
    QCOMPARE(partTypes(), QVector<int>{3});
    // QCOMPARE lets floats differ by about one part in 100000, which is 0.0001 at a height of 10,
    // so an offset of 0.0002 is still told apart from the plate itself.
    if (onPlate) {
        // A short pillar without raft and bottom shape ends just above the plate.
        QCOMPARE(bottom.z(), ctx.baseZ + 0.0002f);
        // On the plate the start size passed in is not kept; above it, both passed sizes reach the
        // part unchanged.
        QVERIFY(pillar->sizeStart != 0.2f);
    } else {
        QCOMPARE(bottom.z(), ctx.baseZ + above);
        QCOMPARE(pillar->sizeStart, 0.2f);
        QCOMPARE(pillar->sizeEnd, 0.3f);
    }
}

void TestAddSupportParts::longPillarGetsBaseAndCone()
{
    SupportPara::getInstance()->supportBottomShape = "Cone";
    QVector3D bottom(1, 1, ctx.baseZ);
    ctx.addPillar(QVector3D(1, 1, ctx.baseZ + 20), bottom, false, false, 0, 0);
    QCOMPARE(partTypes(), (QVector<int>{5, 3, 4}));
    // The bottom thickness of 0.5 less 0.002 gives -10 + 0.498 = -9.502, where the cone ends.
    const float foot = ctx.baseZ + 0.5f - 0.002f;
    // The pillar stops above the cone, at -9.502 + 0.998 = -8.504, so bottom comes back higher
    // than it went in.
    QCOMPARE(bottom.z(), foot + 1.0f - 0.002f);
    const SupportPart* cone = group->parts.last();
    QCOMPARE(cone->end.z(), foot);
    QCOMPARE(cone->sizeEnd, 1.5f);
}

void TestAddSupportParts::jointBallBelowThePlateIsLeftOut_data()
{
    QTest::addColumn<float>("centreAbove");
    QTest::addColumn<int>("count");
    // With radius 0.3 the ball's lowest point is 0.2 above the plate here and 0.1 below it in the
    // next row. Two parts are the ball and its mirror image; when the ball is left out, so is the
    // image.
    QTest::newRow("clear of the plate") << 0.5f << 2;
    QTest::newRow("reaching below the plate") << 0.2f << 0;
}

void TestAddSupportParts::jointBallBelowThePlateIsLeftOut()
{
    QFETCH(float, centreAbove);
    QFETCH(int, count);
    ctx.symmetryPoint[0] = 0;
    ctx.symmetryPoint[1] = 0;
    ctx.symmetryUnitDir = QVector2D(0, 1);
    ctx.addJointBall(QVector3D(3, 0, ctx.baseZ + centreAbove), 0.3f, true);
    QCOMPARE(group->parts.size(), count);
    if (count == 2)
        QCOMPARE(group->parts[1]->start.x(), -3.0f);
}

void TestAddSupportParts::mirroredTipKeepsItsContact()
{
    ctx.symmetryPoint[0] = 1;
    ctx.symmetryPoint[1] = 0;
    ctx.symmetryUnitDir = QVector2D(0, 1);
    ModelContact contact;
    contact.point = QVector3D(3, 2, 5);
    contact.normal = QVector3D(0.6f, 0, -0.8f);
    const float angle = ctx.addTipPart(QVector3D(3, 2, 5), QVector3D(3, 2, 3), contact, true, false, 0, 0);
    // The tip runs straight down from z = 5 to z = 3, hence no angle.
    QCOMPARE(angle, 0.0f);
    QCOMPARE(group->parts.size(), 2);
    const SupportPart* image = group->parts[1];
    QCOMPARE(image->start, QVector3D(-1, 2, 5));
    QVERIFY(image->contactValid);
    QCOMPARE(image->contact.point, QVector3D(-1, 2, 5));
    // A normal is a direction: its x changes sign, but it is not shifted by the line's position as
    // the contact point is, where 3 becomes 2 * 1 - 3 = -1.
    QCOMPARE(image->contact.normal, QVector3D(-0.6f, 0, -0.8f));
    QCOMPARE(image->touchDepthStart, 0.3f);
}

void TestAddSupportParts::addRaft()
{
    RaftOutline outline;
    outline.polygon = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
    outline.outer = true;
    // Needs the finished polygon. With a single outline, its bounds serve as the box of the whole
    // raft as well.
    outline.bounds = Box2f::fromPoints(outline.polygon);
    group->raftOutlines.push_back(outline);
    group->raftBox = outline.bounds;
    group->raftThickness = 1.5f;
}

void TestAddSupportParts::shortPillarOnARaft_data()
{
    QTest::addColumn<QString>("raftShape");
    QTest::addColumn<float>("footAbovePlate");
    // The foot sinks 0.002 into the raft: -10 + 1.498 = -8.502. With the other shape the same
    // outline is present, yet the pillar goes down to -10.
    QTest::newRow("cross grid stands on the raft") << "Cross grid" << 1.5f - 0.002f;
    QTest::newRow("cross goes down to the plate") << "Cross" << 0.0f;
}

void TestAddSupportParts::shortPillarOnARaft()
{
    QFETCH(QString, raftShape);
    QFETCH(float, footAbovePlate);
    SupportPara::getInstance()->raftShape = raftShape;
    addRaft();
    QVector3D bottom(0, 0, ctx.baseZ);
    ctx.addPillar(QVector3D(0, 0, ctx.baseZ + 3), bottom, false, false, 0, 0);
    QCOMPARE(bottom.z(), ctx.baseZ + footAbovePlate);
}

void TestAddSupportParts::mirroredPillarEndsAtTheSameRaftHeight()
{
    SupportPara::getInstance()->raftShape = "Cross grid";
    addRaft();
    // The mirror line x = 2 puts the image of x = 1 at x = 3, off the raft.
    ctx.symmetryPoint[0] = 2;
    ctx.symmetryPoint[1] = 0;
    ctx.symmetryUnitDir = QVector2D(0, 1);
    QVector3D bottom(1, 0, ctx.baseZ);
    ctx.addPillar(QVector3D(1, 0, ctx.baseZ + 3), bottom, true, false, 0, 0);
    QCOMPARE(partTypes(), (QVector<int>{3, 3}));
    QCOMPARE(group->parts[1]->start.x(), 3.0f);
    // The image has no raft beneath it, but must take the original's end height rather than
    // continue to the plate.
    QCOMPARE(group->parts[1]->end.z(), group->parts[0]->end.z());
    QCOMPARE(group->parts[0]->end.z(), ctx.baseZ + 1.5f - 0.002f);
}

QTEST_MAIN(TestAddSupportParts)
#include "tst_AddSupportParts.moc"
