/*
 * Exercises the undo and redo list of supports through the singleton SupportSet, with no model
 * loaded. A test edits a SupportGroup directly, then pushes a SupportUndoRecord that tells what
 * was done. Pushing does not carry out the edit, so group and record have to agree before undo()
 * or redo() runs. Results are read from the group's parts, the stored records and undoCursor. The
 * singleton outlives a test, so init() and cleanup() reset its list, click flags and groups in
 * between.
 */
#include <QTest>

#include <atomic>
#include <thread>

#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"

class TestSupportUndoList : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void undoAndRedoAnAddition();
    void removalsKeepTheirPartsAlive();
    void newRecordDropsTheUndoneOnes();
    void pairsAreOneStep();
    void limitDropsTheOldestStepWhole();
    void anotherModelStartsAFreshList();
    void deletingOnTwoModelsUndoesBoth();
    void recordOfADeletedGroupIsSkipped();
    void parameterEditsCollapseIntoOnePair();
    void pressOrPendingClickBlocksUndo();
    void workerClearsWhileEditsAreStored();

private:
    SupportPart* addPart_(SupportGroup* group, float x);
    void pushAdded_(SupportGroup* group, const std::vector<SupportPart*>& parts, bool paired = false);
    SupportSet* editor = nullptr;
};

void TestSupportUndoList::init()
{
    editor = SupportSet::getInstance();
    editor->initUndoRedoList();
}

void TestSupportUndoList::cleanup()
{
    // The list goes first, while the groups its records refer to still exist. The flags are
    // lowered here too because a failed check returns from its test at once, and a pressActive
    // left true would block undo() in later tests.
    editor->clearUndoRedoList();
    editor->pressActive = false;
    editor->secondClickPending = false;
    for (SupportGroup* group : editor->groupsSnapshot())
        editor->deleteSupportGroup(group);
}

// Puts the part into the group at once but records nothing; a caller that wants the addition
// undoable pushes the record itself. Different x values let a test tell parts apart by their
// start.
SupportPart* TestSupportUndoList::addPart_(SupportGroup* group, float x)
{
    auto* part = new SupportPart(Pillar, {x, 0, 5}, {x, 0, 0}, 0.5f, 0.5f);
    group->appendPart(part);
    return part;
}

// Leaves record.kind at its default, which stands for an addition: undo takes the parts out, redo
// puts them back. The parts must already be in the group; in pushAdded_(group, {addPart_(group,
// 0)}) the argument is evaluated first, which sees to that.
void TestSupportUndoList::pushAdded_(SupportGroup* group, const std::vector<SupportPart*>& parts, bool paired)
{
    SupportUndoRecord record;
    record.modelId = group->modelId;
    record.parts.push_back(parts);
    record.pairedWithPrevious = paired;
    editor->pushUndoRecord(record);
}

void TestSupportUndoList::undoAndRedoAnAddition()
{
    SupportGroup* group = editor->getSupportGroup(1);
    SupportPart* part = addPart_(group, 0);
    pushAdded_(group, {part});
    editor->undo();
    QVERIFY(group->parts.isEmpty());
    // The cursor counts the records still in effect, so undoing the single record moves it from 1
    // to 0.
    QCOMPARE(editor->undoCursor, size_t(0));
    editor->undo(); // nothing left to undo
    editor->redo();
    QCOMPARE(group->parts.size(), 1);
    QCOMPARE(group->parts.front(), part);
    editor->redo(); // the cursor is on the last record
    QCOMPARE(group->parts.size(), 1);
}

void TestSupportUndoList::removalsKeepTheirPartsAlive()
{
    SupportGroup* group = editor->getSupportGroup(1);
    SupportPart* part = addPart_(group, 0);
    // With false the part is taken out but not deleted. The record below keeps this pointer, and
    // undo() has to put the same object back.
    group->removePart(part, false);
    SupportUndoRecord removal;
    removal.kind = SupportUndoRecord::partsTakenOut;
    removal.modelId = 1;
    removal.parts = {{part}};
    editor->pushUndoRecord(removal);
    editor->undo();
    QCOMPARE(group->parts.size(), 1);
    QCOMPARE(group->parts.front()->start, QVector3D(0, 0, 5));
    editor->redo();
    QVERIFY(group->parts.isEmpty());
}

void TestSupportUndoList::newRecordDropsTheUndoneOnes()
{
    SupportGroup* group = editor->getSupportGroup(1);
    pushAdded_(group, {addPart_(group, 0)});
    pushAdded_(group, {addPart_(group, 1)});
    editor->undo();
    QCOMPARE(group->parts.size(), 1);
    pushAdded_(group, {addPart_(group, 2)});
    // Before the push, x = 0 was in effect and x = 1 undone. The push of x = 2 drops the undone
    // record, so 2 remain instead of 3 and the redo below finds nothing.
    QCOMPARE(editor->undoRecords.size(), size_t(2));
    editor->redo();
    QCOMPARE(group->parts.size(), 2);
    QCOMPARE(group->parts.last()->start.x(), 2.0f);
}

void TestSupportUndoList::pairsAreOneStep()
{
    SupportGroup* group = editor->getSupportGroup(1);
    SupportPart* before = addPart_(group, 0);
    pushAdded_(group, {before});
    // A drag: the part before it leaves, the moved part comes.
    group->removePart(before, false);
    SupportUndoRecord removal;
    removal.kind = SupportUndoRecord::partsTakenOut;
    removal.modelId = 1;
    removal.pairedWithNext = true;
    removal.parts = {{before}};
    editor->pushUndoRecord(removal);
    QVERIFY(editor->lastRecordPairedWithNext());
    SupportPart* after = addPart_(group, 3);
    pushAdded_(group, {after}, true);

    editor->undo();
    QCOMPARE(group->parts.size(), 1);
    QCOMPARE(group->parts.front(), before);
    // Three records are stored: before added, before removed, after added. One undo steps back
    // over the pair, from 3 to 1, and one redo returns to 3.
    QCOMPARE(editor->undoCursor, size_t(1));
    editor->redo();
    QCOMPARE(group->parts.size(), 1);
    QCOMPARE(group->parts.front(), after);
    QCOMPARE(editor->undoCursor, size_t(3));
}

void TestSupportUndoList::limitDropsTheOldestStepWhole()
{
    SupportGroup* group = editor->getSupportGroup(1);
    SupportPart* first = addPart_(group, 0);
    group->removePart(first, false);
    SupportUndoRecord removal;
    removal.kind = SupportUndoRecord::partsTakenOut;
    removal.modelId = 1;
    removal.pairedWithNext = true;
    removal.parts = {{first}};
    editor->pushUndoRecord(removal);
    pushAdded_(group, {addPart_(group, 1)}, true);
    // The pair makes 2 records and the loop adds 48, which fills the list to 50 without dropping
    // any.
    for (int i = 0; i < 48; ++i)
        pushAdded_(group, {addPart_(group, 2 + i)});
    QCOMPARE(editor->undoRecords.size(), size_t(50));
    pushAdded_(group, {addPart_(group, 99)});
    // The 51st record is over the limit. Dropping one record would leave half a pair at the front,
    // so both halves go: 51 - 2 = 49.
    QCOMPARE(editor->undoRecords.size(), size_t(49));
    QCOMPARE(editor->undoCursor, size_t(49));
    QVERIFY(!editor->undoRecords.front().pairedWithPrevious);
}

void TestSupportUndoList::anotherModelStartsAFreshList()
{
    SupportGroup* a = editor->getSupportGroup(1);
    SupportGroup* b = editor->getSupportGroup(2);
    pushAdded_(a, {addPart_(a, 0)});
    pushAdded_(b, {addPart_(b, 0)});
    // The push for model 2 discards the record of model 1, so the second undo below has nothing to
    // act on and a keeps its part.
    QCOMPARE(editor->undoRecords.size(), size_t(1));
    editor->undo();
    editor->undo();
    QCOMPARE(a->parts.size(), 1);
    QVERIFY(b->parts.isEmpty());
}

void TestSupportUndoList::deletingOnTwoModelsUndoesBoth()
{
    SupportGroup* a = editor->getSupportGroup(1);
    SupportGroup* b = editor->getSupportGroup(2);
    editor->setCurrentSupportStatus("delete");
    // Marked in the state "delete", then deleted by choosing it again.
    for (SupportGroup* group : {a, b}) {
        SupportPart* part = addPart_(group, 0);
        part->setHighlighted();
        group->selection.append(part);
    }
    editor->setCurrentSupportStatus("delete");
    QVERIFY(a->parts.isEmpty());
    QVERIFY(b->parts.isEmpty());
    // One deletion across two models stores a record per group, and here the second does not
    // discard the first as a separate push for another model does. A single undo() restores both.
    QCOMPARE(editor->undoRecords.size(), size_t(2));
    editor->undo();
    QCOMPARE(a->parts.size(), 1);
    QCOMPARE(b->parts.size(), 1);
    editor->redo();
    QVERIFY(a->parts.isEmpty());
    QVERIFY(b->parts.isEmpty());
    // The state lives in the singleton and cleanup() does not reset it, so the test leaves
    // "delete" itself.
    editor->setCurrentSupportStatus("add");
}

void TestSupportUndoList::recordOfADeletedGroupIsSkipped()
{
    SupportGroup* a = editor->getSupportGroup(1);
    pushAdded_(a, {addPart_(a, 0)});
    pushAdded_(a, {addPart_(a, 1)});
    // The pointer a must not be used after this call. The two records made for its group have to
    // be passed over, which leaves the list empty and the cursor at 0.
    editor->deleteSupportGroupsOf(1);
    editor->undo();
    QVERIFY(editor->undoRecords.empty());
    QCOMPARE(editor->undoCursor, size_t(0));
}

void TestSupportUndoList::parameterEditsCollapseIntoOnePair()
{
    SupportGroup* group = editor->getSupportGroup(1);
    SupportPart* original = addPart_(group, 0);
    pushAdded_(group, {original});
    std::vector<SupportPart*> current{original};
    for (int change = 0; change < 3; ++change) {
        group->removeParts(current, false);
        SupportUndoRecord removal;
        removal.kind = SupportUndoRecord::partsTakenOut;
        removal.modelId = 1;
        removal.pairedWithNext = true;
        removal.paramEdit = true;
        removal.parts = {current};
        editor->pushUndoRecord(removal);
        current = {addPart_(group, float(change + 1))};
        SupportUndoRecord addition;
        addition.modelId = 1;
        addition.pairedWithPrevious = true;
        addition.paramEdit = true;
        addition.parts = {current};
        editor->pushUndoRecord(addition);
    }
    // One addition and three edits push 7 records, yet 3 remain: the paramEdit pairs merge into
    // one that takes out the original and adds the latest part. Undo therefore returns straight to
    // the original, not to the part at x = 2.
    QCOMPARE(editor->undoRecords.size(), size_t(3));
    editor->undo();
    QCOMPARE(group->parts.size(), 1);
    QCOMPARE(group->parts.front(), original);
}

void TestSupportUndoList::pressOrPendingClickBlocksUndo()
{
    SupportGroup* group = editor->getSupportGroup(1);
    pushAdded_(group, {addPart_(group, 0)});
    editor->pressActive = true;
    editor->undo();
    QCOMPARE(group->parts.size(), 1);
    editor->pressActive = false;
    editor->secondClickPending = true;
    editor->undo();
    QCOMPARE(group->parts.size(), 1);
    editor->secondClickPending = false;
    editor->undo();
    editor->secondClickPending = true;
    editor->redo(); // redo still works while a second click is awaited
    QCOMPARE(group->parts.size(), 1);
}

// The worker may empty the list between any two steps of this thread, so whether an undo finds a
// record depends on timing. The test therefore checks no part counts, just that the cursor stays
// within the list.
void TestSupportUndoList::workerClearsWhileEditsAreStored()
{
    SupportGroup* group = editor->getSupportGroup(1);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        while (!done)
            editor->clearUndoRedoList();
    });
    for (int i = 0; i < 2000; ++i) {
        SupportPart* part = new SupportPart(Pillar, {0, 0, 5}, {0, 0, 0}, 0.5f, 0.5f);
        group->removePart(part, false);
        SupportUndoRecord removal;
        removal.kind = SupportUndoRecord::partsTakenOut;
        removal.modelId = 1;
        removal.parts = {{part}};
        editor->pushUndoRecord(removal);
        if (i % 3 == 0)
            editor->undo();
    }
    done = true;
    // The join has to come before the check, which reads the cursor and the records directly, and
    // before worker is destroyed, since destroying a joinable std::thread ends the program.
    worker.join();
    QVERIFY(editor->undoCursor <= editor->undoRecords.size());
}

QTEST_MAIN(TestSupportUndoList)
#include "tst_SupportUndoList.moc"
