// What a press in the support editor's "edit" state picks: the chain of
// parts, the edit kind, the values stored for the drag and the ones shown in
// the parameter panel, on small supports built by hand under a block.
#include <QTest>

#include <QMap>

#include <algorithm>
#include <cmath>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportUndoRecord.h"
#include "core/ViewStatePort.h"
#include "MeshGenerators.h"
#include "scene/MoveGizmoShow.h"
#include "support/SupportEngine.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"
#include "SupportTestKit.h"

namespace {

// The engine's surface query answers what the test sets.
class ChainPickEngine : public SupportEngine
{
public:
    // Size 0 and a null pointer together tell the caller that there is no raft footprint to
    // record.
    std::unique_ptr<float[]> raftFootprintRecord(int, int& size) override
    {
        size = 0;
        return nullptr;
    }
    SupportGroup* restoreRaftFootprint(int, const float*) override { return nullptr; }
    // dist goes in as the search limit and comes out as the distance found. The comparison is
    // strict, so a triangle exactly at the limit counts as a miss, and a miss leaves dist and
    // outside untouched.
    bool collectTrianglesNear(const QVector3D&, float& dist, bool& outside) override
    {
        if (!(nearest < dist))
            return false;
        dist = nearest;
        outside = onOuterSide;
        return true;
    }
    // At 1e9 every search with an ordinary limit misses, so a test that wants a hit has to lower
    // this first.
    float nearest = 1e9f;
    bool onOuterSide = false;
};

// The block's underside is at z 10, a small step stands on the platform
// under support "B" (top at z 2).
//   A  ball, tip, vertical pillar, foot, base at (2, 5)
//   B  tip, pillar down to a joint whose tail tip starts in the step, with
//      a tail ball, at (6, 5)
//   H  hub joint at (2, 2, 8) with two top tips, its pillar and a base
//   V  a host pillar at (8, 2) with slanted pillar S starting on it
//   L  small pillar from joint J1 under the block to joint J2
//   F  tapered flat bar pair, a straight bar below it and a tapered one
//   P  vertical pillar ending in the air; E  bar with equal radii; R  raft
struct Scene
{
    // Gives tests names for the parts held in group->parts. A name that was never added yields a
    // null pointer.
    QMap<QString, SupportPart*> part;
    SupportPart* operator[](const QString& name) const { return part.value(name); }
};

class TestSupportChainPicking : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pressPicksChain_data();
    void pressPicksChain();
    void tipContactOffsetIsMeasuredOnceThenStored();
    void tipAndTailLoadTheTipValues_data();
    void tipAndTailLoadTheTipValues();
    void baseLoadsItsSizesAndShowsOnlyItself();
    void ballAboveItsReachPicksNothing();
    void viewFromBelowPicksThePartsStructure();
    void hubJointShowsTheVerticalGizmo();
    void slantedPillarPickedByTheNearerEnd_data();
    void slantedPillarPickedByTheNearerEnd();
    void smallPillarJointCorrectsItsContactOffset_data();
    void smallPillarJointCorrectsItsContactOffset();
    void smallPillarPressKeepsTheFarEndAnchored();
    void controlClickAddsAndRemovesSupports();
    void hoverRingsDraggableJointsOnly_data();
    void hoverRingsDraggableJointsOnly();
    void undoHelpers();

private:
    // r0 is the radius at start and r1 the radius at end, so a part tapers when they differ.
    SupportPart* add(const QString& name, int type, const QVector3D& start, const QVector3D& end, float r0,
                     float r1);
    // Hovers the part with the cursor at the point (model frame = world).
    void hover(const QString& name, const QVector3D& at);
    void hover(const QString& name);
    QStringList names(const QVector<SupportPart*>& chain) const;
    QStringList highlighted() const;

    Model* model = nullptr;
    SupportGroup* group = nullptr;
    ChainPickEngine* engine = nullptr;
    Scene scene;
};

} // namespace

SupportPart* TestSupportChainPicking::add(const QString& name, int type, const QVector3D& start,
                                          const QVector3D& end, float r0, float r1)
{
    auto* part = new SupportPart(type, start, end, r0, r1);
    // The part goes into both the group and the name map. Reusing a name would leave the earlier
    // part in the group with no name to reach it by, so names must stay unique.
    group->parts.append(part);
    scene.part[name] = part;
    return part;
}

// Runs before every test and every data row. The editor, panel and view objects are singletons
// that outlive a test, so whatever a press reads from them is set again here.
void TestSupportChainPicking::init()
{
    model = new Model("block.stl");
    MeshGenerators::addTo(model->_m_mesh, MeshGenerators::cube(QVector3D(0, 0, 10), 10));
    MeshGenerators::addTo(model->_m_mesh, MeshGenerators::cube(QVector3D(5, 4, 0), 2));
    model->_m_mesh.finishBuilding();
    model->updateBoundingBox();
    model->_m_mesh.preProcessSliceXY(1.0, nullptr, 0, 100);
    ModelSet::getInstance()->addModel(model);
    // The model stays where it was built: its frame is the world's.
    model->_m_position = QVector3D();
    model->_m_lift = 0.0f;
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    // The group's own engine is deleted by hand, because overwriting the plain pointer would leak
    // it.
    delete group->engine;
    engine = new ChainPickEngine;
    group->engine = engine;
    engine->model = model;
    engine->prepared = true;

    SupportSet* editor = SupportSet::getInstance();
    editor->state = QStringLiteral("edit");
    editor->tipParamsSaved = false;
    editor->dragKind = 0;
    SupportPara* para = SupportPara::getInstance();
    // The four depths all differ, so an expected value in a test shows which setting it was taken
    // from.
    para->supportTipTouchDepth = 0.25;
    para->supportTailTouchDepth = 0.15;
    para->supportMiddleSmallPillarUpperContactDepth = 0.4;
    para->supportMiddleSmallPillarLowerContactDepth = 0.35;
    para->raftThickness = 0.5;
    // The cursor queries give a model without lift the support lift.
    para->zLiftHeightInSupportMode = 0.0;
    ViewStatePort* view = ViewStatePort::instance();
    // This angle counts as a view from the side. The test for the view from below turns it to 180.
    view->xRot = -70.0f;
    view->hoveredFaceIndex = -1;
    const std::vector<Model*> models = ModelSet::getInstance()->models();
    // The index is looked up rather than assumed to be 0, so it stays right whatever else the set
    // holds.
    view->hoveredModelIndex = int(std::find(models.begin(), models.end(), model) - models.begin());
    // The hover ring faces the viewer through these.
    view->viewTranslateMatrix.setToIdentity();
    view->viewRotateMatrix.setToIdentity();

    // The parts get no links to each other, only coordinates, so neighbours have to meet exactly.
    // The ball's centre, (10.6 + 10.0) / 2 = 10.3, is the tip's start, and the tip's end at z 8 is
    // the pillar's start. Moving one end alone would break the chain.
    add("A.ball", TopBall, {2, 5, 10.6f}, {2, 5, 10.0f}, 0.3f, 0.3f);
    add("A.tip", TopTip, {2, 5, 10.3f}, {2, 5, 8}, 0.2f, 0.4f);
    add("A.pillar", Pillar, {2, 5, 8}, {2, 5, 1}, 0.5f, 0.5f);
    add("A.foot", PillarFoot, {2, 5, 1}, {2, 5, 0.5f}, 0.5f, 1.0f);
    add("A.base", Base, {2, 5, 0.5f}, {2, 5, 0}, 1.0f, 1.5f);

    // The joint's centre at z 3 is where the pillar ends and the tail tip ends. The tail tip
    // starts at z 1.8, which is also the centre of the tail ball. The top tip has no ball here,
    // unlike in support A.
    add("B.tip", TopTip, {6, 5, 10.3f}, {6, 5, 8}, 0.2f, 0.4f);
    add("B.pillar", Pillar, {6, 5, 8}, {6, 5, 3}, 0.45f, 0.45f);
    add("B.joint", Joint, {6, 5, 3.3f}, {6, 5, 2.7f}, 0.3f, 0.3f);
    add("B.tail", TailTip, {6, 5, 1.8f}, {6, 5, 3}, 0.15f, 0.35f);
    add("B.tailball", TailBall, {6, 5, 2.05f}, {6, 5, 1.55f}, 0.25f, 0.25f);

    // Both tips end at the joint's centre, z 8, where the pillar begins. That makes this joint a
    // hub.
    add("H.joint", Joint, {2, 2, 8.4f}, {2, 2, 7.6f}, 0.4f, 0.4f);
    add("H.tip1", TopTip, {1.5f, 2, 10.2f}, {2, 2, 8}, 0.2f, 0.4f);
    add("H.tip2", TopTip, {2.5f, 2, 10.2f}, {2, 2, 8}, 0.2f, 0.4f);
    add("H.pillar", Pillar, {2, 2, 8}, {2, 2, 0.5f}, 0.5f, 0.5f);
    add("H.base", Base, {2, 2, 0.5f}, {2, 2, 0}, 1.0f, 1.5f);

    add("V.pillar", Pillar, {8, 2, 8}, {8, 2, 0.5f}, 0.5f, 0.5f);
    add("V.base", Base, {8, 2, 0.5f}, {8, 2, 0}, 1.0f, 1.5f);
    // Starts on the host's axis at z 5, partway down its body, and ends free in the air at x 9.5,
    // so one end has a host and the other has none.
    add("S", Pillar, {8, 2, 5}, {9.5f, 2, 3.5f}, 0.3f, 0.3f);

    // The small pillar's ends are the joints' centres: z 9.8 for J1 and z 6 for J2. J1 reaches up
    // to 10.1 and so into the block, while J2 touches nothing.
    add("J1", Joint, {4, 8, 10.1f}, {4, 8, 9.5f}, 0.3f, 0.3f);
    add("L", SmallPillar, {4, 8, 9.8f}, {5, 8, 6}, 0.25f, 0.25f);
    add("J2", Joint, {5, 8, 6.3f}, {5, 8, 5.7f}, 0.3f, 0.3f);

    // F.minus and F.plus share one axis and the same radii and are picked as a pair. The two bars
    // below continue the same line, which lets a test show that the pick does not run on into
    // them.
    add("F.minus", FlatBarMinus, {1, 9, 5}, {1, 9, 3}, 0.3f, 0.5f);
    add("F.plus", FlatBarPlus, {1, 9, 5}, {1, 9, 3}, 0.3f, 0.5f);
    add("F.straight", FlatBarMinus, {1, 9, 3}, {1, 9, 1}, 0.5f, 0.5f);
    add("F.next", FlatBarMinus, {1, 9, 1}, {1, 9, 0}, 0.5f, 1.0f);

    // P has neither foot, joint nor base under it, and E has equal radii, so a press on either
    // selects nothing. R is picked by itself.
    add("P", Pillar, {9, 9, 8}, {9, 9, 5}, 0.5f, 0.5f);
    add("E", FlatBarMinus, {3, 9, 5}, {3, 9, 3}, 0.4f, 0.4f);
    add("R", RaftPiece, {0, 0, 0.5f}, {10, 10, 0}, 1.0f, 1.0f);
}

void TestSupportChainPicking::cleanup()
{
    // Whatever the singletons hold that points at parts is emptied before the scene is cleared, so
    // that nothing from this test carries over into the next one. This also runs when a check has
    // failed.
    SupportSet* editor = SupportSet::getInstance();
    editor->clearUndoRedoList();
    editor->editSelection.clear();
    editor->highlightParts.clear();
    editor->clearHoverHint();
    editor->gizmoPart = nullptr;
    editor->dragKind = 0;
    editor->state = QStringLiteral("add");
    MoveGizmoShow::getInstance()->hide();
    SupportTestKit::clearScene();
    // The names must go along with the scene, or the next test could look up a part of this one.
    scene.part.clear();
    ViewStatePort* view = ViewStatePort::instance();
    view->hoveredFaceIndex = view->hoveredSupportIndex = view->hoveredModelIndex = -1;
    view->xRot = -70.0f;
}

void TestSupportChainPicking::hover(const QString& name, const QVector3D& at)
{
    ViewStatePort* view = ViewStatePort::instance();
    // The hovered part is passed as its index in group->parts. A misspelt name gives a null part
    // and so index -1, which hovers nothing.
    view->hoveredSupportIndex = group->parts.indexOf(scene[name]);
    view->pickPoint = at;
}

void TestSupportChainPicking::hover(const QString& name)
{
    const SupportPart* p = scene[name];
    // The middle is equally far from both ends. A test whose result depends on the nearer end must
    // pass its own cursor point instead.
    hover(name, (p->start + p->end) / 2.0f);
}

// Keeps the chain's order, which the comparisons rely on. A part without a name comes out as "?",
// so an unexpected part shows up in the failure text.
QStringList TestSupportChainPicking::names(const QVector<SupportPart*>& chain) const
{
    QStringList out;
    for (const SupportPart* p : chain)
        out << scene.part.key(const_cast<SupportPart*>(p), QStringLiteral("?"));
    return out;
}

// The names follow the order of group->parts, not the order of picking.
QStringList TestSupportChainPicking::highlighted() const
{
    QStringList out;
    for (const SupportPart* p : qAsConst(group->parts))
        if (p->isHighlighted())
            out << scene.part.key(const_cast<SupportPart*>(p));
    return out;
}

// The chain column is ordered: the pressed tip's chain starts with the tip even when its ball was
// pressed. The lit column is compared sorted. Kind is the editor's dragKind, and tab is the panel
// tab after the press.
void TestSupportChainPicking::pressPicksChain_data()
{
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QStringList>("chain");
    QTest::addColumn<QStringList>("lit");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("tab");
    // Marks rows in which the press must leave the panel tab alone.
    const int unchanged = -1;
    QTest::newRow("top tip") << "A.tip" << QStringList{"A.tip", "A.ball"} << QStringList{"A.ball", "A.tip"} << 1 << 0;
    QTest::newRow("top ball") << "A.ball" << QStringList{"A.tip", "A.ball"} << QStringList{"A.ball", "A.tip"} << 1
                              << 0;
    QTest::newRow("vertical pillar on a foot")
        << "A.pillar" << QStringList{"A.pillar", "A.foot", "A.base", "A.tip"} << QStringList{"A.pillar"} << 3 << 1;
    // The chain is the same as for the pillar above it, starting with the pillar. Only the
    // highlighted part, the kind and the tab tell the two presses apart.
    QTest::newRow("foot") << "A.foot" << QStringList{"A.pillar", "A.foot", "A.base", "A.tip"}
                          << QStringList{"A.foot"} << 5 << 2;
    QTest::newRow("pillar on a tail joint")
        << "B.pillar" << QStringList{"B.pillar", "B.joint", "B.tail", "B.tailball", "B.tip"}
        << QStringList{"B.pillar"} << 3 << 1;
    QTest::newRow("tail ball") << "B.tailball" << QStringList{"B.tail", "B.tailball"}
                               << QStringList{"B.tail", "B.tailball"} << 2 << 0;
    QTest::newRow("tail joint") << "B.joint" << QStringList{"B.joint", "B.tail", "B.pillar"}
                                << QStringList{"B.joint"} << 9 << unchanged;
    // The chain holds the joint alone. The tips and the pillar that meet it are kept in hubTips
    // and hubPillar instead.
    QTest::newRow("hub joint") << "H.joint" << QStringList{"H.joint"} << QStringList{"H.joint"} << 6 << unchanged;
    QTest::newRow("small pillar") << "L" << QStringList{"L", "J1", "J2"} << QStringList{"L"} << 11 << 1;
    QTest::newRow("small-pillar joint") << "J2" << QStringList{"J2", "L"} << QStringList{"J2"} << 11 << unchanged;
    QTest::newRow("tapered flat bar") << "F.minus" << QStringList{"F.minus", "F.plus"}
                                      << QStringList{"F.minus", "F.plus"} << 10 << unchanged;
    QTest::newRow("flat bar with equal radii") << "E" << QStringList{} << QStringList{} << 0 << unchanged;
    // The tab still changes to 1 although nothing is selected, whereas the rejected flat bar above
    // leaves it as it was.
    QTest::newRow("pillar ending in the air") << "P" << QStringList{} << QStringList{} << 0 << 1;
    QTest::newRow("raft piece") << "R" << QStringList{"R"} << QStringList{"R"} << 0 << 3;
}

void TestSupportChainPicking::pressPicksChain()
{
    QFETCH(QString, pressed);
    QFETCH(QStringList, chain);
    QFETCH(QStringList, lit);
    QFETCH(int, kind);
    QFETCH(int, tab);
    SupportPara* para = SupportPara::getInstance();
    // 7 is a tab no row expects, so finding it afterwards proves that the press did not set one.
    para->setSupportTabIndex(7);
    hover(pressed);
    group->onEditPress(false);
    QCOMPARE(names(group->selection), chain);
    // Both lists are sorted because highlighted() reports group order, which need not match the
    // order written in the row.
    QStringList shown = highlighted();
    std::sort(shown.begin(), shown.end());
    std::sort(lit.begin(), lit.end());
    QCOMPARE(shown, lit);
    QCOMPARE(SupportSet::getInstance()->dragKind, kind);
    QCOMPARE(para->getSupportTabIndex(), tab == -1 ? 7 : tab);
}

void TestSupportChainPicking::tipContactOffsetIsMeasuredOnceThenStored()
{
    SupportPart* tip = scene["A.tip"];
    hover("A.tip");
    group->onEditPress(false);
    // Ball centre 10.3 + ball radius: 0.6 inside the block's underside at 10.
    QVERIFY(qAbs(group->tipContactOffset - 0.6f) < 1e-4f);
    QCOMPARE(tip->touchDepthStart, group->tipContactOffset);
    // The measured depth replaces the 0.25 that init() put in the panel.
    QCOMPARE(SupportPara::getInstance()->supportTipTouchDepth, double(group->tipContactOffset));

    group->clearSelection();
    // A depth already stored in the part wins over measuring. Measuring again would give 0.6, so
    // reading 0.45 shows that the stored value was used.
    tip->touchDepthStart = 0.45f;
    group->onEditPress(false);
    QCOMPARE(group->tipContactOffset, 0.45f);

    // Nothing to measure against: the depth the panel had on entering.
    SupportPart* tipB = scene["B.tip"];
    // Without a model nothing can be measured, and this tip has no stored depth yet. The first
    // press has overwritten the panel's depth, so 0.33 can only come from the saved parameters,
    // which count only while tipParamsSaved is set.
    engine->model = nullptr;
    SupportSet* editor = SupportSet::getInstance();
    editor->tipParamsSaved = true;
    editor->savedTipParams[3] = 0.33f;
    group->clearSelection();
    hover("B.tip");
    group->onEditPress(false);
    QCOMPARE(group->tipContactOffset, 0.33f);
    QCOMPARE(tipB->touchDepthStart, 0.33f);
}

void TestSupportChainPicking::tipAndTailLoadTheTipValues_data()
{
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<double>("up");
    QTest::addColumn<double>("down");
    QTest::addColumn<double>("ball");
    QTest::addColumn<double>("depth");
    // The panel shows diameters, the parts hold radii: 0.2 and 0.4 at the tip's ends give 0.4 and
    // 0.8, and the ball's 0.3 gives 0.6. The depth is 10.3 + 0.3 - 10 = 0.6.
    QTest::newRow("top tip with its ball") << "A.tip" << 0.4 << 0.8 << 0.6 << 0.6;
    // The tail starts 0.2 inside the step; its ball (radius 0.25) reaches
    // 0.45 into it.
    QTest::newRow("tail tip with its ball") << "B.tail" << 0.3 << 0.7 << 0.5 << 0.45;
}

void TestSupportChainPicking::tipAndTailLoadTheTipValues()
{
    QFETCH(QString, pressed);
    QFETCH(double, up);
    QFETCH(double, down);
    QFETCH(double, ball);
    QFETCH(double, depth);
    SupportPara* para = SupportPara::getInstance();
    // Picking a tail loads the tip fields, not the tail's own. The tail diameter is remembered
    // here to show that it stays as it was in both rows.
    const double tailDiameter = para->supportTouchTailDiameter;
    hover(pressed);
    group->onEditPress(false);
    QVERIFY(qAbs(para->supportTipUpDiameter - up) < 1e-5);
    QVERIFY(qAbs(para->supportTipDownDiameter - down) < 1e-5);
    QVERIFY(qAbs(para->supportTouchTipDiameter - ball) < 1e-5);
    QVERIFY(qAbs(para->supportTipTouchDepth - depth) < 1e-4);
    QCOMPARE(para->supportTouchTailDiameter, tailDiameter);
    // The preview follows the picked tip and ball.
    QCOMPARE(names(QVector<SupportPart*>(SupportSet::getInstance()->highlightParts.begin(),
                                         SupportSet::getInstance()->highlightParts.end())),
             names(group->selection));
}

void TestSupportChainPicking::baseLoadsItsSizesAndShowsOnlyItself()
{
    hover("A.base");
    group->onEditPress(false);
    SupportPara* para = SupportPara::getInstance();
    QCOMPARE(SupportSet::getInstance()->dragKind, 4);
    QCOMPARE(para->getSupportTabIndex(), 2);
    // The thickness is the base's height, from z 0.5 to 0. The bottom diameter is twice its end
    // radius, 2 * 1.5 = 3, and the middle diameter is twice the pillar's radius, 2 * 0.5 = 1.
    QVERIFY(qAbs(para->supportBottomThickness - 0.5) < 1e-6);
    QVERIFY(qAbs(para->supportBottomDiameter - 3.0) < 1e-6);
    QVERIFY(qAbs(para->supportMiddleDiameter - 1.0) < 1e-6);
    QCOMPARE(highlighted(), QStringList{"A.base"});
    QVERIFY(group->standsOnPlatform);
}

void TestSupportChainPicking::ballAboveItsReachPicksNothing()
{
    // The ball's centre is at z 9.5 and the tip starts at 9.8. That gap of 0.3 is more than the
    // ball's radius of 0.25, whereas in support A the two points coincide.
    add("Q.ball", TopBall, {9, 6, 9.75f}, {9, 6, 9.25f}, 0.25f, 0.25f);
    add("Q.tip", TopTip, {9, 6, 9.8f}, {9, 6, 8}, 0.2f, 0.4f);
    hover("Q.ball");
    group->onEditPress(false);
    QVERIFY(group->selection.isEmpty());
    QCOMPARE(SupportSet::getInstance()->dragKind, 0);
}

// Presses the same hovered tip twice with only the view angle changed, so the different result
// comes from the angle alone.
void TestSupportChainPicking::viewFromBelowPicksThePartsStructure()
{
    // From the side, a tip of the hub is taken for the hub joint near the
    // cursor; from below the tip itself.
    hover("H.tip1", QVector3D(2, 2, 8.2f));
    group->onEditPress(false);
    QCOMPARE(SupportSet::getInstance()->dragKind, 6);

    group->clearSelection();
    ViewStatePort::instance()->xRot = 180.0f;
    group->onEditPress(false);
    QVERIFY(group->viewFromBelow);
    QCOMPARE(SupportSet::getInstance()->dragKind, 1);
    QVERIFY(group->selection.contains(scene["H.tip1"]));
    QVERIFY(!group->selection.contains(scene["H.joint"]));

    // A tip of a plain support brings the whole support, all highlighted,
    // and its sizes.
    group->clearSelection();
    hover("A.tip");
    group->onEditPress(false);
    QCOMPARE(SupportSet::getInstance()->dragKind, 1);
    QStringList picked = names(group->selection);
    std::sort(picked.begin(), picked.end());
    // Only membership is checked, hence the sorting. From the side, the same press selects just
    // the tip and its ball.
    QCOMPARE(picked, (QStringList{"A.ball", "A.base", "A.foot", "A.pillar", "A.tip"}));
    QCOMPARE(highlighted().size(), 5);
    SupportPara* para = SupportPara::getInstance();
    // The tip runs from z 10.3 to z 8, which gives a length of 2.3.
    QVERIFY(qAbs(para->supportTipLength - 2.3) < 1e-5);
    QVERIFY(qAbs(para->supportMiddleDiameter - 1.0) < 1e-6);
}

void TestSupportChainPicking::hubJointShowsTheVerticalGizmo()
{
    // A shifted and lifted model makes the gizmo's place differ from the joint's own coordinates.
    // The joint's centre (2, 2, 8) plus the position (10, 20, 1) plus the lift of 2 in z is (12,
    // 22, 11).
    model->_m_position = QVector3D(10, 20, 1);
    model->_m_lift = 2.0f;
    MoveGizmoShow* gizmo = MoveGizmoShow::getInstance();
    // Hidden first, so that a visible gizmo can only be the work of this press.
    gizmo->hide();
    hover("H.joint");
    group->onEditPress(false);
    QCOMPARE(SupportSet::getInstance()->dragKind, 6);
    QVERIFY(gizmo->visible);
    QCOMPARE(gizmo->centre, QVector3D(12, 22, 11));
    QCOMPARE(SupportSet::getInstance()->gizmoPart, scene["H.joint"]);
    QCOMPARE(group->hubPillar, scene["H.pillar"]);
    QCOMPARE(group->hubTips.size(), size_t(2));
    // A size of two and a count of one for each tip rule out a duplicate without fixing the order.
    QVERIFY(std::count(group->hubTips.begin(), group->hubTips.end(), scene["H.tip1"]) == 1);
    QVERIFY(std::count(group->hubTips.begin(), group->hubTips.end(), scene["H.tip2"]) == 1);

    // The next press on another support forgets the hub's gizmo joint.
    hover("A.tip");
    // No clearSelection() comes before this press, so the press itself has to drop the old
    // highlight and the gizmo's joint.
    group->onEditPress(false);
    QCOMPARE(SupportSet::getInstance()->gizmoPart, nullptr);
    QVERIFY(!scene["H.joint"]->isHighlighted());
}

void TestSupportChainPicking::slantedPillarPickedByTheNearerEnd_data()
{
    QTest::addColumn<QVector3D>("cursor");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<bool>("endIsEnd");
    // Each cursor lies about 0.28 from one end. The end chosen is recorded in branchEndIsEnd even
    // when nothing is picked, and the free end is rejected because no host pillar is there.
    QTest::newRow("near its start, on the host") << QVector3D(8.2f, 2, 4.8f) << true << false;
    QTest::newRow("near its free end") << QVector3D(9.3f, 2, 3.7f) << false << true;
}

void TestSupportChainPicking::slantedPillarPickedByTheNearerEnd()
{
    QFETCH(QVector3D, cursor);
    QFETCH(bool, picked);
    QFETCH(bool, endIsEnd);
    hover("S", cursor);
    group->onEditPress(false);
    QCOMPARE(group->branchEndIsEnd, endIsEnd);
    QCOMPARE(group->selection.isEmpty(), !picked);
    QCOMPARE(SupportSet::getInstance()->dragKind, picked ? 14 : 0);
    QCOMPARE(group->branchHost, picked ? scene["V.pillar"] : nullptr);
    QCOMPARE(SupportPara::getInstance()->getSupportTabIndex(), 1);
}

void TestSupportChainPicking::smallPillarJointCorrectsItsContactOffset_data()
{
    QTest::addColumn<float>("nearest");
    QTest::addColumn<bool>("outside");
    QTest::addColumn<float>("offset");
    // The panel's depth is 0.4 and the joint's radius 0.3. A surface at 1.0 is out of reach, so
    // 0.4 stands. With the centre inside, the distance is added: 0.3 + 0.15 = 0.45. With it
    // outside, the distance is subtracted: 0.3 - 0.1 = 0.2. In the last row 0.3 - 0.35 is
    // negative, and the offset is held at 0.01.
    QTest::newRow("no triangle nearer than the depth") << 1.0f << false << 0.4f;
    QTest::newRow("centre inside the model") << 0.15f << false << 0.45f;
    QTest::newRow("centre outside, close") << 0.1f << true << 0.2f;
    QTest::newRow("centre outside, farther than the radius") << 0.35f << true << 0.01f;
}

void TestSupportChainPicking::smallPillarJointCorrectsItsContactOffset()
{
    QFETCH(float, nearest);
    QFETCH(bool, outside);
    QFETCH(float, offset);
    engine->nearest = nearest;
    engine->onOuterSide = outside;
    hover("J1");
    group->onEditPress(false);
    QCOMPARE(SupportSet::getInstance()->dragKind, 11);
    QCOMPARE(names(group->selection), (QStringList{"J1", "L"}));
    QCOMPARE(group->smallPillar, scene["L"]);
    QCOMPARE(group->smallPillarJoint, scene["J1"]);
    // The anchor is the end of the small pillar away from the pressed joint, the one that stays
    // put during the drag.
    QCOMPARE(group->smallPillarAnchor, scene["L"]->end);
    QVERIFY2(qAbs(group->smallPillarContactOffset - offset) < 1e-5f,
             qPrintable(QString::number(group->smallPillarContactOffset)));

    // With the anchor above, the panel's depth stands as it is.
    group->clearSelection();
    hover("J2");
    group->onEditPress(false);
    QCOMPARE(group->smallPillarAnchor, scene["L"]->start);
    // Holds in every row, so neither the distance nor the side set in the engine has any influence
    // when the lower joint is pressed.
    QVERIFY(qAbs(group->smallPillarContactOffset - 0.4f) < 1e-6f);
}

void TestSupportChainPicking::smallPillarPressKeepsTheFarEndAnchored()
{
    SupportPart* pillar = scene["L"];
    // The cursor is close to the small pillar's end at (5, 8, 6), which makes J2 the moving joint
    // and the upper end the anchor.
    hover("L", QVector3D(4.9f, 8, 6.4f));
    group->onEditPress(false);
    QCOMPARE(group->smallPillarJoint, scene["J2"]);
    QCOMPARE(group->smallPillarAnchor, pillar->start);
    // Measured along the axis from J1's top, which reaches into the block's
    // underside; the lower end touches nothing and keeps the panel's depth.
    const float uz = 3.8f / std::sqrt(1.0f + 3.8f * 3.8f);
    const float upper = (9.8f + 0.3f * uz - 10.0f) / uz;
    QVERIFY2(qAbs(pillar->touchDepthStart - upper) < 1e-3f, qPrintable(QString::number(pillar->touchDepthStart)));
    QVERIFY(qAbs(pillar->touchDepthEnd - 0.35f) < 1e-6f);
    SupportPara* para = SupportPara::getInstance();
    QVERIFY(qAbs(para->supportMiddleSmallPillarDiameter - 0.5) < 1e-6);
    QVERIFY(qAbs(para->supportMiddleSmallPillarUpperContactDepth - pillar->touchDepthStart) < 1e-6);
    QVERIFY(qAbs(para->supportMiddleSmallPillarLowerContactDepth - 0.35) < 1e-6);
}

// Control-clicks gather tips of several supports in editSelection, keyed by model id, while the
// group's own selection stays empty. The unit added or removed is a tip together with its ball.
void TestSupportChainPicking::controlClickAddsAndRemovesSupports()
{
    SupportSet* editor = SupportSet::getInstance();
    hover("A.tip");
    group->onEditPress(true);
    hover("B.tip");
    group->onEditPress(true);
    QVERIFY(group->selection.isEmpty());
    const QSet<SupportPart*> both{scene["A.tip"], scene["A.ball"], scene["B.tip"]};
    QCOMPARE(editor->editSelection.value(model->_m_id), both);

    // Control-clicking a picked support again takes it out.
    hover("A.tip");
    group->onEditPress(true);
    QCOMPARE(editor->editSelection.value(model->_m_id), QSet<SupportPart*>{scene["B.tip"]});
    QVERIFY(!scene["A.tip"]->isHighlighted());
    QVERIFY(!scene["A.ball"]->isHighlighted());
}

void TestSupportChainPicking::hoverRingsDraggableJointsOnly_data()
{
    QTest::addColumn<QString>("hovered");
    QTest::addColumn<int>("answer");
    QTest::newRow("joint a tail tip meets") << "B.joint" << 1;
    QTest::newRow("hub on a pillar's top") << "H.joint" << 1;
    QTest::newRow("small-pillar joint") << "J2" << 0;
    // A part that is not a joint answers 0 as well, and hintPart then stays null.
    QTest::newRow("no joint") << "A.foot" << 0;
}

void TestSupportChainPicking::hoverRingsDraggableJointsOnly()
{
    QFETCH(QString, hovered);
    QFETCH(int, answer);
    SupportSet* editor = SupportSet::getInstance();
    hover(hovered);
    QCOMPARE(group->hoverJoint(), answer);
    QCOMPARE(editor->hintPart, answer ? scene[hovered] : nullptr);
    // Staying on the ringed joint keeps it ringed.
    QCOMPARE(group->hoverJoint(), answer);
}

void TestSupportChainPicking::undoHelpers()
{
    SupportSet* editor = SupportSet::getInstance();
    hover("A.tip");
    group->onEditPress(false);
    std::vector<std::vector<SupportPart*>> lists;
    group->detachHighlightedParts(lists);
    QCOMPARE(lists.size(), size_t(1));
    // The detached parts come as one list in group order, ball first, although the selection has
    // the tip first. The highlight is gone afterwards but the selection is kept.
    QCOMPARE(lists[0], (std::vector<SupportPart*>{scene["A.ball"], scene["A.tip"]}));
    QVERIFY(highlighted().isEmpty());
    QCOMPARE(group->selection.size(), 2);

    group->selection.clear();
    group->reselectParts({scene["B.tip"], scene["B.pillar"]});
    QCOMPARE(names(group->selection), (QStringList{"B.tip", "B.pillar"}));
    QCOMPARE(highlighted(), (QStringList{"B.tip", "B.pillar"}));

    // A drag's end records what it made when its start is waiting.
    editor->dragKind = 3;
    editor->dragArmed = true;
    group->editParts = {scene["B.tip"]};
    group->finishEditDrag();
    QCOMPARE(editor->undoRecords.size(), size_t(0));
    QCOMPARE(editor->dragKind, 0);
    QVERIFY(!editor->dragArmed);

    SupportUndoRecord start;
    start.kind = SupportUndoRecord::partsTakenOut;
    start.modelId = model->_m_id;
    // This flag is what marks the record as a drag's start waiting for its counterpart. Its part
    // is a fresh one outside the group, as fits a part that has been taken out.
    start.pairedWithNext = true;
    start.parts.push_back({new SupportPart(TopTip, {6, 5, 10}, {6, 5, 8}, 0.2f, 0.4f)});
    editor->pushUndoRecord(start);
    // The end record takes its parts from pendingAdded, which is emptied afterwards so that a
    // later drag does not record them again. dragKind is already 0 here, so the recording does not
    // depend on it.
    group->pendingAdded = {scene["B.tip"]};
    group->finishEditDrag();
    QCOMPARE(editor->undoRecords.size(), size_t(2));
    const SupportUndoRecord& end = editor->undoRecords.back();
    QCOMPARE(int(end.kind), int(SupportUndoRecord::partsAdded));
    QVERIFY(end.pairedWithPrevious);
    QVERIFY(!end.pairedWithNext);
    QCOMPARE(end.modelId, model->_m_id);
    QCOMPARE(end.parts, (std::vector<std::vector<SupportPart*>>{{scene["B.tip"]}}));
    QVERIFY(group->pendingAdded.empty());
}

// The test class is declared in this source file, so the moc output has to be included below it
// for its slots and meta-object to be compiled.
QTEST_MAIN(TestSupportChainPicking)
#include "tst_SupportChainPicking.moc"
