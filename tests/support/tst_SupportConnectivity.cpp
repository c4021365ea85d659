/*
 * Checks how a support group works out, from the coordinates of its parts, which of them belong
 * together. Every test builds a small SupportGroup of its own, adds parts whose ends meet or just
 * miss, and compares a query's answer with the parts it created. Collecting a support also sets
 * the highlight on its parts and releasing it clears that again, so those tests check the flags
 * along with the lists. The cursor test also needs a registered model and the shared view state,
 * and the scene is cleared after each test.
 */
#include <QTest>

#include <algorithm>

#include "SupportTestKit.h"
#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

namespace {

// One plain support standing on the platform: ball, tip, vertical pillar,
// foot and base, at (x, 0).
struct PlainSupport
{
    SupportPart* ball;
    SupportPart* tip;
    SupportPart* pillar;
    SupportPart* foot;
    SupportPart* base;
    // The order runs from top to bottom, and the data rows pick parts by their index in it, 0 for
    // the ball up to 4 for the base.
    QVector<SupportPart*> all() const { return {ball, tip, pillar, foot, base}; }
};

// One size serves as the radius at both ends, so these parts do not taper.
SupportPart* add(SupportGroup& group, int type, const QVector3D& start, const QVector3D& end, float size = 0.2f)
{
    auto* part = new SupportPart(type, start, end, size, size);
    group.parts.append(part);
    return part;
}

PlainSupport addPlainSupport(SupportGroup& group, float x)
{
    PlainSupport s;
    // Each part begins where the one above ends: the ball's centre and the tip's start are at z
    // 10, and the joins below are at 8, 2 and 1. The base reaches the platform at 0.
    s.ball = add(group, TopBall, {x, 0, 10.2f}, {x, 0, 9.8f});
    s.tip = add(group, TopTip, {x, 0, 10}, {x, 0, 8});
    s.pillar = add(group, Pillar, {x, 0, 8}, {x, 0, 2}, 0.5f);
    s.foot = add(group, PillarFoot, {x, 0, 2}, {x, 0, 1});
    s.base = add(group, Base, {x, 0, 1}, {x, 0, 0});
    return s;
}

// Takes copies, so sorting by address leaves the caller's lists alone. A part listed twice makes
// the comparison fail, since duplicates are kept.
bool sameParts(QVector<SupportPart*> a, QVector<SupportPart*> b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

bool allHighlighted(const QVector<SupportPart*>& parts, bool on)
{
    return std::all_of(parts.begin(), parts.end(), [on](const SupportPart* p) { return p->highlighted == on; });
}

} // namespace

class TestSupportConnectivity : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void wholeSupportIsPickedAndReleasedFromAnyPart_data();
    void wholeSupportIsPickedAndReleasedFromAnyPart();
    void pillarHeldBySlantedPillarStaysUnpicked();
    void collectTakesOnlyTheNearestBall();
    void lonelyJointIsSweptIn();
    void raftPiecesAndBarsArePickedAsTheyAre();
    void pillarOnPillarReleasesBySlantedRules();
    void verticalPillarBandsDifferAtTheEnds();
    void jointAttachmentsStopAtVerticalPillars();
    void tipsOnPillarBody();
    void freeFeetSkipJointEnds();
    void jointNearCursorNeedsTipsAtIt();
};

void TestSupportConnectivity::cleanup()
{
    SupportTestKit::clearScene();
}

void TestSupportConnectivity::wholeSupportIsPickedAndReleasedFromAnyPart_data()
{
    QTest::addColumn<int>("picked");
    QTest::addColumn<int>("released");
    // Pairs every part with its mirror in the chain, such as pick 0 and release 4, so the walk is
    // tried from each part in both directions. Row 2 picks and releases the pillar itself.
    for (int picked = 0; picked < 5; ++picked)
        QTest::addRow("pick %d, release %d", picked, 4 - picked) << picked << 4 - picked;
}

void TestSupportConnectivity::wholeSupportIsPickedAndReleasedFromAnyPart()
{
    QFETCH(int, picked);
    QFETCH(int, released);
    SupportGroup group(1);
    const PlainSupport s = addPlainSupport(group, 0);
    // A second support 5 units away shows that the walk does not spread to parts that are not
    // touching.
    const PlainSupport other = addPlainSupport(group, 5);
    QVector<SupportPart*> out;
    group.collectConnectedParts(s.all()[picked], out);
    QVERIFY(sameParts(out, s.all()));
    QVERIFY(allHighlighted(s.all(), true));
    QVERIFY(allHighlighted(other.all(), false));
    out.clear();
    group.releaseConnectedParts(s.all()[released], out);
    QVERIFY(sameParts(out, s.all()));
    QVERIFY(allHighlighted(s.all(), false));
}

void TestSupportConnectivity::pillarHeldBySlantedPillarStaysUnpicked()
{
    SupportGroup group(1);
    const PlainSupport s = addPlainSupport(group, 0);
    // A slanted pillar from elsewhere ends on the vertical pillar's top.
    SupportPart* slanted = add(group, Pillar, {3, 0, 12}, {0, 0, 8}, 0.5f);
    QVector<SupportPart*> out;
    group.collectConnectedParts(s.tip, out);
    QVERIFY(sameParts(out, {s.tip, s.ball}));
    QVERIFY(!s.pillar->highlighted && !slanted->highlighted);
}

void TestSupportConnectivity::collectTakesOnlyTheNearestBall()
{
    SupportGroup group(1);
    SupportPart* tip = add(group, TopTip, {0, 0, 10}, {0, 0, 8});
    // Both balls are near the tip's start at z 10, 0.1 and 0.05 away. The farther one is added
    // first, so taking the first match would fail.
    SupportPart* far = add(group, TopBall, {0, 0, 10.3f}, {0, 0, 9.9f});  // centre 10.1
    SupportPart* near = add(group, TopBall, {0, 0, 10.25f}, {0, 0, 9.85f}); // centre 10.05
    QVector<SupportPart*> out;
    group.collectConnectedParts(tip, out);
    QVERIFY(sameParts(out, {tip, near}));
    QVERIFY(!far->highlighted);
}

void TestSupportConnectivity::lonelyJointIsSweptIn()
{
    SupportGroup group(1);
    const PlainSupport s = addPlainSupport(group, 0);
    // At x 20 this joint touches nothing, yet collecting the support takes it in too, after all
    // the connected parts.
    SupportPart* joint = add(group, Joint, {20, 0, 5.2f}, {20, 0, 4.8f});
    QVector<SupportPart*> out;
    group.collectConnectedParts(s.tip, out);
    QVERIFY(out.contains(joint));
    QCOMPARE(out.last(), joint);
    QVERIFY(joint->highlighted);
}

void TestSupportConnectivity::raftPiecesAndBarsArePickedAsTheyAre()
{
    SupportGroup group(1);
    const PlainSupport s = addPlainSupport(group, 0);
    SupportPart* raft = add(group, RaftPiece, {0, 0, -1e8f}, {0, 0, -1e9f}, 1);
    // The bar starts at the top of the plain support's pillar, yet passing it in neither adds the
    // bar nor leads on to that support.
    SupportPart* bar = add(group, FlatBarMinus, {0, 0, 8}, {1, 0, 8});
    QVector<SupportPart*> out;
    group.collectConnectedParts(QVector<SupportPart*>{raft, bar}, out);
    QVERIFY(sameParts(out, {raft}));
    QVERIFY(allHighlighted(s.all(), false) && !bar->highlighted);
    out.clear();
    group.releaseConnectedParts(raft, out);
    QVERIFY(sameParts(out, {raft}));
    QVERIFY(!raft->highlighted);
}

// A branch on the body of a pillar that stands on the released pillar stays:
// that pillar is followed by the slanted-pillar rules.
void TestSupportConnectivity::pillarOnPillarReleasesBySlantedRules()
{
    SupportGroup group(1);
    SupportPart* lower = add(group, Pillar, {0, 0, 8}, {0, 0, 2}, 0.5f);
    SupportPart* upper = add(group, Pillar, {0, 0, 12}, {0, 0, 8}, 0.5f);
    // Ends at z 10, halfway up the upper pillar, not at one of its ends.
    SupportPart* branch = add(group, Pillar, {2, 0, 12}, {0, 0, 10}, 0.3f);
    SupportPart* branchTip = add(group, TopTip, {2, 0, 14}, {2, 0, 12});
    // The highlight is set by hand, so the test does not depend on what a collection would have
    // picked.
    for (SupportPart* p : {lower, upper, branch, branchTip})
        p->setHighlighted(-1);
    QVector<SupportPart*> out;
    group.releaseConnectedParts(lower, out);
    QVERIFY(sameParts(out, {lower, upper}));
    QVERIFY(branch->highlighted && branchTip->highlighted);
}

void TestSupportConnectivity::verticalPillarBandsDifferAtTheEnds()
{
    SupportGroup group(1);
    SupportPart* pillar = add(group, Pillar, {0, 0, 8}, {0, 0, 2}, 0.5f);
    SupportPart* atEnd = add(group, Pillar, {3, 0, 5}, {0, 0, 2}, 0.3f);
    SupportPart* onBody = add(group, Pillar, {3, 0, 7}, {0, 0, 4}, 0.3f);
    // The end at z 2 is the pillar's very end. verticalPillarAtPartEnd() leaves that out, while
    // verticalPillarThrough() accepts it. At z 4, on the body, the first one finds the pillar too.
    QVERIFY(!group.verticalPillarAtPartEnd(atEnd, true));
    QCOMPARE(group.verticalPillarThrough(atEnd, true), pillar);
    QCOMPARE(group.verticalPillarAtPartEnd(onBody, true), pillar);
    // The flag chooses which end of the part is tested: true its end, false its start. The start
    // at x 3 is far off the pillar's axis.
    QVERIFY(!group.verticalPillarAtPartEnd(onBody, false));
    QVERIFY(group.endLiesOnPillar(onBody, pillar, true));
    QVERIFY(!group.endLiesOnPillar(onBody, pillar, false));
}

void TestSupportConnectivity::jointAttachmentsStopAtVerticalPillars()
{
    SupportGroup group(1);
    SupportPart* joint = add(group, Joint, {0, 0, 5.2f}, {0, 0, 4.8f});
    SupportPart* slanted = add(group, Pillar, {0, 0, 5}, {2, 0, 3}, 0.3f);
    SupportPart* tip = add(group, TopTip, {0, 0, 7}, {0, 0, 5});
    // Ends at (1, 0, 4), the middle of the slanted pillar, so it is reported in jointPillarTips
    // and not among the parts that meet the joint.
    SupportPart* tipOnSlanted = add(group, TopTip, {1, 1, 6}, {1, 0, 4});
    add(group, TopTip, {0, 1, 6}, {0, 0, 5}); // ends at the slanted pillar's start
    std::vector<SupportPart*> out;
    QVERIFY(group.jointAttachments(joint, out));
    QCOMPARE(int(out.size()), 3);
    QVERIFY(std::find(out.begin(), out.end(), slanted) != out.end());
    QVERIFY(std::find(out.begin(), out.end(), tip) != out.end());
    QCOMPARE(int(group.jointPillarTips.size()), 1);
    QCOMPARE(group.jointPillarTips[0].start, tipOnSlanted->start);
    QCOMPARE(int(group.movedTips.size()), 1);
    // One vertical pillar at the joint makes the whole query fail, and the list is emptied rather
    // than left with the three parts found before.
    add(group, Pillar, {0, 0, 5}, {0, 0, 1}, 0.5f);
    QVERIFY(!group.jointAttachments(joint, out));
    QVERIFY(out.empty());
    QVERIFY(!group.jointAttachments(tip, out));
}

void TestSupportConnectivity::tipsOnPillarBody()
{
    SupportGroup group(1);
    SupportPart* pillar = add(group, Pillar, {0, 0, 10}, {0, 0, 0}, 0.5f);
    SupportPart* onBody = add(group, TopTip, {1, 0, 9}, {0, 0, 7.5f});
    add(group, TopTip, {0, 0, 12}, {0, 0, 10}); // at the pillar's end, not its body
    // Misses the axis by only 0.1, which is well inside the pillar's radius of 0.5, and still does
    // not count.
    add(group, TopTip, {2, 0, 9}, {0.1f, 0, 7}); // beside it
    std::vector<TipOnPillar> tips;
    group.tipsOnPillar(pillar, tips);
    QCOMPARE(int(tips.size()), 1);
    QCOMPARE(tips[0].start, onBody->start);
    // The place is a fraction of the pillar's length measured from its start: (10 - 7.5) / 10 =
    // 0.25.
    QCOMPARE(tips[0].along, 0.25f);
}

void TestSupportConnectivity::freeFeetSkipJointEnds()
{
    SupportGroup group(1);
    addPlainSupport(group, 0);
    add(group, Pillar, {5, 0, 8}, {5, 0, 4}, 0.5f);
    // Its centre at z 4 is the end of the pillar above, so that pillar has no free foot. Only the
    // plain support's pillar is left, reported by the x and y of its end.
    add(group, Joint, {5, 0, 4.2f}, {5, 0, 3.8f});
    add(group, Pillar, {8, 0, 8}, {9, 0, 2}, 0.5f); // slanted
    std::vector<QVector2D> feet;
    group.freePillarFeet(feet);
    QCOMPARE(int(feet.size()), 1);
    QCOMPARE(feet[0], QVector2D(0, 0));
}

void TestSupportConnectivity::jointNearCursorNeedsTipsAtIt()
{
    auto* model = new Model("m.stl");
    model->_m_position = QVector3D(10, 0, 2);
    model->_m_lift = 1;
    // The group is created with this model's id and the model is registered, so that the cursor
    // can be converted from world to model coordinates.
    ModelSet::getInstance()->addModel(model);
    SupportGroup group(model->_m_id);
    SupportPart* bare = add(group, Joint, {0, 0, 5.2f}, {0, 0, 4.8f});
    SupportPart* withTip = add(group, Joint, {0.3f, 0, 5.2f}, {0.3f, 0, 4.8f});
    add(group, TopTip, {0.3f, 0, 7}, {0.3f, 0, 5});
    // Less the position (10, 0, 2) and the lift of 1, the cursor is at (0.1, 0, 5) in the model.
    // The bare joint is nearer, 0.1 against 0.2, but no tip ends there, so the other one is
    // returned.
    ViewStatePort::instance()->pickPoint = QVector3D(10.1f, 0, 8);
    QCOMPARE(group.findJointNearCursor(nullptr), withTip);
    ViewStatePort::instance()->pickPoint = QVector3D(20, 0, 8);
    // With no joint near the cursor, the joint passed in comes back as the answer.
    QCOMPARE(group.findJointNearCursor(bare), bare);
}

QTEST_MAIN(TestSupportConnectivity)
#include "tst_SupportConnectivity.moc"
