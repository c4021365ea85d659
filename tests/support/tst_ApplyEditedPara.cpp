/*
 * Feeds SupportGroup::applyEditedPara one configuration key and value at a time and compares the
 * group before and after. init() prepares the parameters, the edit state and a selected model,
 * whose group the tests fill through support() and add(). The picked parts reach the call either
 * through the group's own selection or through the editor's edit selection. Results are read from
 * text snapshots of the group, from the editor's undo records and from the part pointers
 * themselves. The editor and the parameters are singletons that outlive a test, so cleanup()
 * empties the selection, the undo list and the scene.
 */
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

#include "PartSnapshot.h"
#include "SupportTestKit.h"
#include "core/Model.h"
#include "settings/ConfigSet.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"

using PartSnapshot::close;

namespace {

// Flattens the inner lists and sorts the types, so the order in which parts were recorded does not
// matter. Just this side is sorted: the expected lists in the data table have to be written in
// ascending type order.
QList<int> sortedTypes(const std::vector<std::vector<SupportPart*>>& lists)
{
    QList<int> types;
    for (const auto& list : lists)
        for (const SupportPart* part : list)
            types << part->type;
    std::sort(types.begin(), types.end());
    return types;
}

} // namespace

// Re-applying a changed parameter to the picked supports of the edit state:
// which keys rebuild what, the multi-selection and the undo step.
class TestApplyEditedPara : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void keysSelectTheirRebuild_data();
    void keysSelectTheirRebuild();
    void undoRestoresEveryPartAndRedoRepeats_data();
    void undoRestoresEveryPartAndRedoRepeats();
    void multiSelectionMergesSharedConnectors_data();
    void multiSelectionMergesSharedConnectors();
    void multiSelectionKeepsAConnectorNoPillarHolds();
    void multiSelectionOfTips();
    void nothingPickedChangesNothing();
    void partsAnUndoTookOutAreNotPicked();
    void editStateReactsToTheConfiguration_data();
    void editStateReactsToTheConfiguration();
    void raftBoxFromAProjectRecord_data();
    void raftBoxFromAProjectRecord();

private:
    // Adds a highlighted part to the group but does not pick it; putting it into a selection is
    // left to the caller.
    SupportPart* add(int type, const QVector3D& start, const QVector3D& end, float r0, float r1);
    // A whole support at x: a top tip with its ball on a pillar that stands
    // on a foot and a base, picked in the order a pillar pick gathers it.
    QVector<SupportPart*> support(float x, float radius = 0.5f);
    std::vector<SupportPart*> slantedPillars() const;

    // Belongs to the scene: clearScene() deletes it, so the pointer is stale between cleanup() and
    // the next init().
    Model* model = nullptr;
    SupportGroup* group = nullptr;
    SupportSet* editor = nullptr;
    SupportPara* para = nullptr;
};

// Runs before each data row too. The sizes agree with what support() builds by default: diameter
// 1.0 is twice the pillar radius 0.5, 4.0 is twice the base radius 2.0, and thickness 1.0 is the
// base's height from z 0 to 1. The "as it is" rows depend on this match.
void TestApplyEditedPara::init()
{
    para = SupportPara::getInstance();
    para->supportDensity = 50;
    para->supportTipShape = "Cone";
    para->supportMiddleShape = "Cylinder";
    para->supportMiddleDiameter = 1.0;
    para->supportBottomShape = "Cone";
    para->supportBottomDiameter = 4.0;
    para->supportBottomThickness = 1.0;
    editor = SupportSet::getInstance();
    editor->setCurrentSupportStatus("edit");
    model = new Model("m.stl");
    model->_m_selected = true;
    model->_m_visible = true;
    ModelSet::getInstance()->addModel(model);
    group = editor->getSupportGroup(model->_m_id);
    // Comes last, so the tests can count undo records from zero.
    editor->clearUndoRedoList();
}

// Both the edit selection and the undo records hold part pointers, so they are emptied before
// clearScene() deletes the groups.
void TestApplyEditedPara::cleanup()
{
    editor->clearEditSelection();
    editor->clearUndoRedoList();
    editor->setCurrentSupportStatus("add");
    SupportTestKit::clearScene();
}

SupportPart* TestApplyEditedPara::add(int type, const QVector3D& start, const QVector3D& end, float r0, float r1)
{
    SupportPart* part = group->addPart(type, start, end, true, r0, r1);
    part->setHighlighted();
    return part;
}

// The returned order is a contract: index 0 is the pillar, 1 the foot, 2 the base, 3 the tip and 4
// the ball, and tests address parts by these numbers. Going up, the base fills z 0 to 1, the foot
// 1 to 2, the pillar about 2 to 8 and the tip 8 to 10, with the ball centred on the tip's upper
// end.
QVector<SupportPart*> TestApplyEditedPara::support(float x, float radius)
{
    SupportPart* base = add(Base, {x, 0, 1}, {x, 0, 0}, 0.3f, 2.0f);
    SupportPart* foot = add(PillarFoot, {x, 0, 2}, {x, 0, 1}, radius, 3 * radius);
    // The lower end reaches 0.002 into the foot, whose top is at z 2.
    SupportPart* pillar = add(Pillar, {x, 0, 8}, {x, 0, 1.998f}, radius, radius);
    SupportPart* tip = add(TopTip, {x, 0, 10}, {x, 0, 8}, 0.2f, 0.4f);
    tip->touchDepthStart = 0.3f;
    SupportPart* ball = add(TopBall, {x, 0, 10.3f}, {x, 0, 9.7f}, 0.3f, 0.3f);
    return {pillar, foot, base, tip, ball};
}

// An empty list in the last column means the key must leave both the parts and the undo list
// untouched. The light, middle and heavy prefixes are mixed among the tip rows, which all expect
// the same tip and ball.
void TestApplyEditedPara::keysSelectTheirRebuild_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<int>>("replaced");
    const QList<int> none;
    QTest::newRow("tip up diameter") << "middle_supportTipUpDiameter" << "0.6" << QList<int>{TopTip, TopBall};
    QTest::newRow("tip shape") << "middle_supportTipShape" << "Prism" << QList<int>{TopTip, TopBall};
    QTest::newRow("contact ball") << "light_supportTouchTipDiameter" << "0.4" << QList<int>{TopTip, TopBall};
    QTest::newRow("touch depth") << "heavy_supportTipTouchDepth" << "0.5" << QList<int>{TopTip, TopBall};
    QTest::newRow("pillar diameter") << "middle_supportMiddleDiameter" << "1.4" << QList<int>{Pillar, PillarFoot};
    // The pillar already has radius 0.5, which is diameter 1, so there is nothing to rebuild and
    // no undo step may appear.
    QTest::newRow("pillar diameter as it is") << "middle_supportMiddleDiameter" << "1" << none;
    QTest::newRow("second pillar diameter") << "middle_supportMiddleDiameter2" << "1.4" << none;
    // A thicker base has a higher top, here z 2 instead of 1, so the foot and pillar standing on
    // it are replaced as well. The base diameter in the next row changes no height and replaces
    // the base alone.
    QTest::newRow("base thickness") << "middle_supportBottomThickness" << "2" << QList<int>{Pillar, PillarFoot, Base};
    QTest::newRow("base diameter") << "middle_supportBottomDiameter" << "5" << QList<int>{Base};
    QTest::newRow("base diameter as it is") << "middle_supportBottomDiameter" << "4" << none;
    QTest::newRow("no base shape") << "middle_supportBottomShape" << "None" << none;
    QTest::newRow("raft without raft box") << "middle_raftHeight" << "3" << none;
    QTest::newRow("tip length") << "middle_supportTipLength" << "3" << none;
    QTest::newRow("density") << "supportDensity" << "40" << none;
}

void TestApplyEditedPara::keysSelectTheirRebuild()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QList<int>, replaced);
    group->selection = support(0);
    const QStringList before = PartSnapshot::of(group);
    group->applyEditedPara(key, value);
    if (replaced.isEmpty()) {
        QCOMPARE(PartSnapshot::of(group), before);
        QVERIFY(editor->undoRecords.empty());
        return;
    }
    // One edit gives two records: the old parts taken out, then the new ones added. The pairing
    // flags tie them together, so that a single undo() or redo() covers both.
    QCOMPARE(int(editor->undoRecords.size()), 2);
    const SupportUndoRecord& out = editor->undoRecords[0];
    const SupportUndoRecord& in = editor->undoRecords[1];
    QCOMPARE(int(out.kind), int(SupportUndoRecord::partsTakenOut));
    QVERIFY(out.pairedWithNext && !out.pairedWithPrevious && out.paramEdit);
    QCOMPARE(int(in.kind), int(SupportUndoRecord::partsAdded));
    QVERIFY(in.pairedWithPrevious && !in.pairedWithNext && in.paramEdit);
    QCOMPARE(sortedTypes(out.parts), replaced);
    QCOMPARE(sortedTypes(in.parts), replaced);
    // The pick follows the rebuilt parts.
    QVERIFY(group->containsAllParts(group->selection));
    for (const auto& list : in.parts)
        for (SupportPart* part : list)
            QVERIFY(group->selection.contains(part));
}

void TestApplyEditedPara::undoRestoresEveryPartAndRedoRepeats_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("tip up diameter") << "middle_supportTipUpDiameter" << "0.6";
    QTest::newRow("contact ball") << "middle_supportTouchTipDiameter" << "0.4";
    QTest::newRow("pillar diameter") << "middle_supportMiddleDiameter" << "1.4";
    QTest::newRow("base thickness") << "middle_supportBottomThickness" << "2";
}

void TestApplyEditedPara::undoRestoresEveryPartAndRedoRepeats()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    group->selection = support(0);
    // This second support is not picked. The snapshots cover it too, so undo and redo have to
    // leave it as it was.
    support(6);
    const QStringList before = PartSnapshot::of(group);
    group->applyEditedPara(key, value);
    const QStringList after = PartSnapshot::of(group);
    // Without this check an edit that did nothing would pass every comparison below.
    QVERIFY(after != before);
    editor->undo();
    QCOMPARE(PartSnapshot::of(group), before);
    editor->redo();
    QCOMPARE(PartSnapshot::of(group), after);
    // Undoing again after the redo shows that the records survive a full round trip.
    editor->undo();
    QCOMPARE(PartSnapshot::of(group), before);
}

// Finds connectors by shape, because a rebuilt connector is a new object that no earlier pointer
// names.
std::vector<SupportPart*> TestApplyEditedPara::slantedPillars() const
{
    std::vector<SupportPart*> found;
    for (SupportPart* part : group->parts)
        if (part->type == Pillar && !group->isVerticalPillar(part))
            found.push_back(part);
    return found;
}

void TestApplyEditedPara::multiSelectionMergesSharedConnectors_data()
{
    QTest::addColumn<bool>("bothPicked");
    QTest::addColumn<float>("connectorRadius");
    // The connector follows the thinner of the pillars it joins. With both rebuilt to diameter 1.4
    // each has radius 0.7; with one rebuilt, the other still has 0.3.
    QTest::newRow("both supports picked") << true << 0.7f;
    QTest::newRow("one picked, the other thinner") << false << 0.3f;
}

void TestApplyEditedPara::multiSelectionMergesSharedConnectors()
{
    QFETCH(bool, bothPicked);
    QFETCH(float, connectorRadius);
    const QVector<SupportPart*> a = support(0);
    const QVector<SupportPart*> b = support(5, 0.3f);
    // One slanted pillar braces the two.
    SupportPart* connector = add(Pillar, {0, 0, 7}, {5, 0, 5}, 0.3f, 0.3f);
    std::vector<SupportPart*> picked(a.begin(), a.end());
    picked.push_back(connector);
    if (bothPicked)
        picked.insert(picked.end(), b.begin(), b.end());
    // add() highlighted these parts, so the highlight is taken off again to match their not being
    // picked.
    if (!bothPicked)
        for (SupportPart* part : b)
            part->clearHighlight();
    editor->addToEditSelection(model->_m_id, picked);
    // Leaves the edit selection as the one source of picked parts.
    group->selection.clear();
    const QStringList before = PartSnapshot::of(group);

    group->applyEditedPara("middle_supportMiddleDiameter", "1.4");
    QVERIFY(!group->parts.contains(a[0]));
    QCOMPARE(group->parts.contains(b[0]), !bothPicked);
    const std::vector<SupportPart*> slanted = slantedPillars();
    // Both rebuilt supports touch this connector, yet it must be replaced once and not once for
    // each support.
    QCOMPARE(int(slanted.size()), 1);
    QVERIFY(slanted[0] != connector);
    // The old connector is out of the group but still alive, since undo puts the same object back.
    // That is why its ends can be read here.
    QVERIFY(PartSnapshot::close(slanted[0]->start, connector->start));
    QVERIFY(PartSnapshot::close(slanted[0]->end, connector->end));
    QVERIFY(PartSnapshot::close(slanted[0]->sizeStart, connectorRadius));
    // The rebuilt supports stay picked.
    const QSet<SupportPart*> selected = editor->editSelection.value(model->_m_id);
    QVERIFY(selected.contains(slanted[0]));
    QVERIFY(!selected.contains(connector));

    QCOMPARE(int(editor->undoRecords.size()), 2);
    editor->undo();
    QCOMPARE(PartSnapshot::of(group), before);
    // Compares the pointer, not the shape: undo returns the original object and not a copy.
    QVERIFY(group->parts.contains(connector));
}

// A picked connector is not rebuilt when no pillar holds it after the edit: it stays the same
// object with its old radius 0.3.
void TestApplyEditedPara::multiSelectionKeepsAConnectorNoPillarHolds()
{
    const QVector<SupportPart*> a = support(0);
    // Low on the pillar, where the taller new foot will stand, and free at
    // its upper end.
    SupportPart* brace = add(Pillar, {-3, 0, 5}, {0, 0, 2.2f}, 0.3f, 0.3f);
    std::vector<SupportPart*> picked(a.begin(), a.end());
    picked.push_back(brace);
    editor->addToEditSelection(model->_m_id, picked);
    group->selection.clear();
    group->applyEditedPara("middle_supportMiddleDiameter", "1.4");
    QVERIFY(!group->parts.contains(a[0]));
    QVERIFY(group->parts.contains(brace));
    QCOMPARE(brace->sizeStart, 0.3f);
}

void TestApplyEditedPara::multiSelectionOfTips()
{
    const QVector<SupportPart*> a = support(0);
    const QVector<SupportPart*> b = support(5);
    // Just the two tips are picked; their balls, index 4, are replaced along with them.
    editor->addToEditSelection(model->_m_id, {a[3], b[3]});
    group->applyEditedPara("middle_supportTipDownDiameter", "1");
    for (const QVector<SupportPart*>& chain : {a, b}) {
        QVERIFY(!group->parts.contains(chain[3]));
        QVERIFY(!group->parts.contains(chain[4]));
    }
    int tips = 0;
    for (const SupportPart* part : group->parts)
        if (part->type == TopTip) {
            ++tips;
            // The key gives a diameter and the part stores a radius, so "1" becomes 0.5.
            QVERIFY(PartSnapshot::close(part->sizeEnd, 0.5f));
        }
    QCOMPARE(tips, 2);
    // One step for both supports.
    QCOMPARE(int(editor->undoRecords.size()), 2);
    QCOMPARE(int(editor->undoRecords[0].parts.size()), 2);
}

void TestApplyEditedPara::nothingPickedChangesNothing()
{
    // The parts are highlighted by add() but stand in no selection, so a highlight alone does not
    // count as a pick.
    support(0);
    const QStringList before = PartSnapshot::of(group);
    group->applyEditedPara("middle_supportMiddleDiameter", "1.4");
    QCOMPARE(PartSnapshot::of(group), before);
    QVERIFY(editor->undoRecords.empty());
}

void TestApplyEditedPara::partsAnUndoTookOutAreNotPicked()
{
    group->selection = support(0);
    group->applyEditedPara("middle_supportMiddleDiameter", "1.4");
    editor->undo();
    const QStringList before = PartSnapshot::of(group);
    // The pick still names the pillar and foot the undo took out again;
    // they are dropped from it, the rest of the support stays picked.
    group->applyEditedPara("middle_supportMiddleDiameter", "1.8");
    QCOMPARE(PartSnapshot::of(group), before);
    QCOMPARE(group->selection.size(), 3);
    QVERIFY(group->containsAllParts(group->selection));
}

void TestApplyEditedPara::editStateReactsToTheConfiguration_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("rebuilt");
    QTest::newRow("edit") << "edit" << true << true;
    QTest::newRow("edit, model not selected") << "edit" << false << false;
    QTest::newRow("delete") << "delete" << true << false;
}

void TestApplyEditedPara::editStateReactsToTheConfiguration()
{
    QFETCH(QString, state);
    QFETCH(bool, selected);
    QFETCH(bool, rebuilt);
    group->selection = support(0);
    editor->state = state;
    model->_m_selected = selected;
    const QStringList before = PartSnapshot::of(group);
    // Sends the configuration's signal instead of calling the group, so the connection between the
    // two is tested as well.
    emit ConfigSet::getInstance()->machineConfChangedSig("middle_supportMiddleDiameter", "1.4");
    QCOMPARE(PartSnapshot::of(group) != before, rebuilt);
    // The rebuilt pillar takes the first place in the pick that the old pillar had.
    if (rebuilt)
        QVERIFY(close(group->selection.first()->sizeStart, 0.7f));
}

void TestApplyEditedPara::raftBoxFromAProjectRecord_data()
{
    QTest::addColumn<float>("odd");
    QTest::addColumn<bool>("taken");
    QTest::newRow("in range") << 3.0f << true;
    QTest::newRow("at the limit") << -1e6f << true;
    QTest::newRow("beyond it") << 2e6f << false;
    // Comparisons with NaN are false, so a test of the form "value > limit" alone would let it
    // through.
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << false;
}

void TestApplyEditedPara::raftBoxFromAProjectRecord()
{
    QFETCH(float, odd);
    QFETCH(bool, taken);
    // Known starting values let a refused record show up as no change at all: the box stays empty
    // and the thickness stays 0.25.
    group->raftBox.setEmpty();
    group->raftThickness = 0.25f;
    // The first entry ends up as the box's minX and the fifth as the raft thickness. One bad entry
    // makes the whole record refused, the good thickness included.
    const float record[5] = {odd, 5, -2, 4, 0.5f};
    group->restoreRaftBox(record);
    QCOMPARE(!group->raftBox.isEmpty(), taken);
    QCOMPARE(group->raftThickness, taken ? 0.5f : 0.25f);
    if (taken)
        QCOMPARE(group->raftBox.minX, odd);
}

// The Q_OBJECT class is defined in this source file, so its generated moc code has to be included
// after it.
QTEST_MAIN(TestApplyEditedPara)
#include "tst_ApplyEditedPara.moc"
