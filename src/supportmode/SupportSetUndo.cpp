// The support editor's undo list. Records are stored from the render pass
// (mouse edits), the GUI thread (deleting, mode switches) and the job
// thread (an automatic run clears it); undoMutex keeps them apart. It is
// taken before any group's part mutex.
#include "supportmode/SupportSet.h"

#include "core/DiagnosticLines.h"
#include "scene/WindowOpHub.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "support/UnsupportedPoints.h"

#include <QMutexLocker>
#include <QSet>

namespace {

std::vector<SupportPart*> flattened(const SupportUndoRecord& record)
{
    std::vector<SupportPart*> all;
    for (const std::vector<SupportPart*>& list : record.parts)
        all.insert(all.end(), list.begin(), list.end());
    return all;
}

} // namespace

// The list serves one model at a time: a record for another model empties it before being stored.
void SupportSet::pushUndoRecord(const SupportUndoRecord& record)
{
    std::lock_guard<std::recursive_mutex> lock(undoMutex);
    if (!findSupportGroup(record.modelId)) {
        // Removed parts belong to their record: without a group to return
        // to, nothing else will ever free them.
        SupportUndoRecord orphan = record;
        // Passing true treats the edit as done, so parts taken out are deleted while added ones
        // are left alone. The copy is needed because releasing empties the record's lists.
        releaseRecordParts_(orphan, true);
        return;
    }
    if (record.modelId != undoGroup) {
        clearUndoRedoList();
        undoGroup = record.modelId;
    }
    storeRecordLocked_(record);
}

// The caller holds undoMutex. undoCursor counts the records in effect, so with the redo tail
// dropped it equals the size, and both branches below keep it there.
void SupportSet::storeRecordLocked_(const SupportUndoRecord& record)
{
    dropRedoTail_();
    bool cancelled = false;
    if (record.paramEdit && record.kind == SupportUndoRecord::partsTakenOut && undoCursor > 0
        && undoRecords[undoCursor - 1].paramEdit) {
        const std::vector<SupportPart*> cursorParts = flattened(undoRecords[undoCursor - 1]);
        const QSet<SupportPart*> known(cursorParts.begin(), cursorParts.end());
        const std::vector<SupportPart*> removed = flattened(record);
        // Compared as sets, so order does not matter. Example: the list holds taken out {a}, added
        // {b}, and now b is taken out. The added record is erased, b is deleted if its group no
        // longer holds it, the new record is not stored, and a following added {c} comes right
        // after {a}.
        cancelled = int(removed.size()) == known.size()
            && std::all_of(removed.begin(), removed.end(), [&](SupportPart* p) { return known.contains(p); });
    }
    if (cancelled) {
        // A further change of the same parameter edit: the intermediate
        // parts go and the pair before them stays the one step.
        --undoCursor;
        eraseRecord_(undoCursor, false);
    } else {
        undoRecords.push_back(record);
        undoCursor = undoRecords.size();
    }
    if (undoRecords.size() > undoLimit)
        deleteUndoRedoFrontNode_();
}

// The flag done tells whether the record's edit is in effect. Parts are held by the record alone
// when a removal is done or an addition is undone; otherwise there is nothing to free and the
// result is true. False means the record held parts but its group is gone.
bool SupportSet::releaseRecordParts_(SupportUndoRecord& record, bool done)
{
    const bool holdsParts = done ? record.kind == SupportUndoRecord::partsTakenOut
                                 : record.kind == SupportUndoRecord::partsAdded;
    if (!holdsParts)
        return true;
    SupportGroup* group = findSupportGroup(record.modelId);
    for (SupportPart* part : flattened(record)) {
        // A part that is back in its group is the group's, whatever the
        // record says.
        if (group) {
            QMutexLocker lock(&group->mutex);
            if (group->parts.contains(part))
                continue;
        }
        // The selection must forget the part before it is deleted, or it would keep a dangling
        // pointer.
        if (auto entry = editSelection.find(record.modelId); entry != editSelection.end())
            entry->remove(part);
        delete part;
    }
    // With its lists empty, a record can be released again without effect, as happens in
    // deleteUndoRedoFrontNode_.
    record.parts.clear();
    return group != nullptr;
}

void SupportSet::eraseRecord_(size_t index, bool done)
{
    releaseRecordParts_(undoRecords[index], done);
    undoRecords.erase(undoRecords.begin() + std::ptrdiff_t(index));
    // Keeps the cursor between the same records: with cursor 3, erasing index 0 gives 2, while
    // erasing index 3 leaves it at 3.
    if (undoCursor > index)
        --undoCursor;
}

void SupportSet::dropRedoTail_()
{
    while (undoRecords.size() > undoCursor)
        eraseRecord_(undoRecords.size() - 1, false);
}

// The loop ends because eraseRecord_ lowers the cursor each time. The newest record in effect
// stays, at index 0 with the cursor at 1.
void SupportSet::dropRecordsBeforeCursor_()
{
    while (undoCursor > 1)
        eraseRecord_(0, true);
}

void SupportSet::deleteUndoRedoFrontNode_()
{
    while (!undoRecords.empty() && undoRecords.front().kind == SupportUndoRecord::partsTakenOut
           && !findSupportGroup(undoRecords.front().modelId))
        eraseRecord_(0, true);
    if (undoRecords.empty())
        return;
    // The oldest step goes whole: a record and every partner chained to it.
    bool chained = undoRecords.front().pairedWithNext;
    eraseRecord_(0, true);
    while (chained && !undoRecords.empty()) {
        // Read before the erase, which destroys the record. With A chained to B and C on its own,
        // A and B go and C stays.
        chained = undoRecords.front().pairedWithNext;
        if (!releaseRecordParts_(undoRecords.front(), true))
            VOLMIRAX_ERROR_LINE("SupportSet::deleteUndoRedoFrontNode_");
        eraseRecord_(0, true);
    }
}

void SupportSet::initUndoRedoList()
{
    std::lock_guard<std::recursive_mutex> lock(undoMutex);
    // Records left over would change owner with a rewound cursor; they are
    // released as they stand instead.
    if (!undoRecords.empty()) {
        VOLMIRAX_ERROR_LINE("SupportSet::initUndoRedoList");
        clearUndoRedoList();
    }
    undoCursor = 0;
    undoGroup = -1;
}

void SupportSet::clearUndoRedoList()
{
    std::lock_guard<std::recursive_mutex> lock(undoMutex);
    // Which parts are freed depends on the side of the cursor, so done records, undone ones and
    // the last done one are erased separately. undoGroup is left as it is.
    dropRecordsBeforeCursor_();
    dropRedoTail_();
    if (undoCursor == 1)
        eraseRecord_(0, true);
    if (!undoRecords.empty())
        VOLMIRAX_ERROR_LINE("SupportSet::clearUndoRedoList");
    undoCursor = 0;
}

// A cancelled addition drops its own record; the caller has destroyed the
// parts of that addition already.
void SupportSet::discardRecordsAfterCursor()
{
    std::lock_guard<std::recursive_mutex> lock(undoMutex);
    while (undoRecords.size() > undoCursor) {
        SupportUndoRecord& last = undoRecords.back();
        // Without this, eraseRecord_ would delete the destroyed parts a second time.
        if (last.kind == SupportUndoRecord::partsAdded)
            last.parts.clear();
        eraseRecord_(undoRecords.size() - 1, false);
    }
}

// Moves the cursor only; no part is touched. The record passed then counts as undone, within reach
// of discardRecordsAfterCursor.
void SupportSet::stepUndoCursorBack()
{
    std::lock_guard<std::recursive_mutex> lock(undoMutex);
    if (undoCursor > 0)
        --undoCursor;
}

bool SupportSet::lastRecordPairedWithNext() const
{
    std::lock_guard<std::recursive_mutex> lock(undoMutex);
    return !undoRecords.empty() && undoRecords.back().pairedWithNext;
}

// Returns false, with nothing changed, when the group is gone or the kind is neither of the two.
bool SupportSet::undoRecord_(const SupportUndoRecord& record)
{
    SupportGroup* group = findSupportGroup(record.modelId);
    if (!group)
        return false;
    if (record.kind == SupportUndoRecord::partsAdded) {
        // The parts leave the group but live on in the record, from which redoRecord_ puts them
        // back.
        group->removeParts(flattened(record), false);
        for (const std::vector<SupportPart*>& list : record.parts)
            removeFromEditSelection(group->modelId, list);
        if (record.automaticRun)
            UnsupportedPoints::getInstance()->withdraw(record.modelId);
        emit group->statusBatChangeSig();
        return true;
    }
    if (record.kind == SupportUndoRecord::partsTakenOut) {
        group->reinsertParts(flattened(record));
        for (const std::vector<SupportPart*>& list : record.parts)
            addToEditSelection(group->modelId, list);
        return true;
    }
    return false;
}

bool SupportSet::redoRecord_(const SupportUndoRecord& record)
{
    SupportGroup* group = findSupportGroup(record.modelId);
    if (!group)
        return false;
    if (record.kind == SupportUndoRecord::partsAdded) {
        if (record.automaticRun)
            UnsupportedPoints::getInstance()->restore(record.modelId);
        group->reinsertParts(flattened(record));
        for (const std::vector<SupportPart*>& list : record.parts)
            addToEditSelection(group->modelId, list);
        return true;
    }
    if (record.kind == SupportUndoRecord::partsTakenOut) {
        group->removeParts(flattened(record), false);
        for (const std::vector<SupportPart*>& list : record.parts)
            removeFromEditSelection(group->modelId, list);
        emit group->statusBatChangeSig();
        return true;
    }
    return false;
}

void SupportSet::undo()
{
    {
        std::lock_guard<std::recursive_mutex> lock(undoMutex);
        if (pressActive || secondClickPending || undoCursor == 0)
            return;
        while (undoCursor > 0) {
            const size_t at = undoCursor - 1;
            if (!undoRecord_(undoRecords[at])) {
                // Its group is gone: the record goes, the one before is tried.
                eraseRecord_(at, true);
                continue;
            }
            undoCursor = at;
            // With A and B chained and the cursor at 2, B is undone, the cursor goes to 1, B's
            // link leads to A, and the cursor ends at 0. A partner that fails is still passed.
            while (undoCursor > 0 && undoRecords[undoCursor].pairedWithPrevious) {
                if (!undoRecord_(undoRecords[undoCursor - 1]))
                    VOLMIRAX_ERROR_LINE("SupportSet::undo");
                --undoCursor;
            }
            break;
        }
    }
    emit WindowOpHub::getInstance()->updateRequestSig();
}

void SupportSet::redo()
{
    {
        std::lock_guard<std::recursive_mutex> lock(undoMutex);
        if (pressActive || undoRecords.empty() || undoCursor >= undoRecords.size())
            return;
        while (undoCursor < undoRecords.size()) {
            const size_t at = undoCursor;
            if (!redoRecord_(undoRecords[at])) {
                // The cursor stays put because the next record moves into this index and is tried
                // in turn.
                eraseRecord_(at, false);
                continue;
            }
            undoCursor = at + 1;
            // The link is read from the record just redone: starting at cursor 0, A brings B back
            // too and the cursor ends at 2.
            while (undoCursor < undoRecords.size() && undoRecords[undoCursor - 1].pairedWithNext) {
                if (!redoRecord_(undoRecords[undoCursor]))
                    VOLMIRAX_ERROR_LINE("SupportSet::redo");
                ++undoCursor;
            }
            break;
        }
    }
    emit WindowOpHub::getInstance()->updateRequestSig();
}
