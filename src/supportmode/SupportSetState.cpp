// The editing states of the support editor, its selections and previews.
#include "supportmode/SupportSet.h"

#include "core/Model.h"
#include "scene/MoveGizmoShow.h"
#include "scene/WindowOpHub.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"

#include <QMutexLocker>

#include <algorithm>

// The state is stored first, then whatever the old one left half-made is ended before the new
// state's branch runs. refreshAllGroups resets secondClickPending and treeAddActive, so the
// flushPendingRemovals after it can empty highlightParts. Any other name still gets this clean-up
// and is stored.
void SupportSet::setCurrentSupportStatus(const QString& newState)
{
    const QString old = state;
    state = newState;
    refreshAllGroups();
    resetEditTarget();
    flushPendingRemovals();
    MoveGizmoShow::getInstance()->hide();
    clearHoverHint();
    const bool leavingEdit = old == QLatin1String("edit");
    if (newState == QLatin1String("delete")) {
        // Points are picked only in "add".
        clearAreaPoints_();
        supportStateIndex = 1;
        emit supportStateIndex_Notify();
        // Choosing "delete" again deletes what was marked meanwhile.
        if (old == QLatin1String("delete"))
            deleteSelectedParts();
        else if (leavingEdit)
            restoreTipParameters();
        // deleteSelectedParts reads each group's selection, so the selections are cleared only
        // after it has run.
        clearEditSelection();
    } else if (newState == QLatin1String("add")) {
        supportStateIndex = 0;
        emit supportStateIndex_Notify();
        if (leavingEdit)
            restoreTipParameters();
        clearEditSelection();
    } else if (newState == QLatin1String("edit")) {
        clearAreaPoints_();
        supportStateIndex = 2;
        emit supportStateIndex_Notify();
        // In "edit" a parameter change applies to the selected supports;
        // the values of new supports are put back on leaving.
        if (!leavingEdit) {
            // Choosing "edit" while already in it skips this; otherwise the remembered values
            // would be overwritten by those changed meanwhile, and the selection would be dropped.
            rememberTipParameters_();
            rememberedTipTouchDepth = float(SupportPara::getInstance()->supportTipTouchDepth);
            clearEditSelection();
        }
    }
}

QString SupportSet::addKindName() const
{
    static const char* const names[] = {"add-default", "add-perp", "add-vert", "add-dir", "add-turn-dir",
                                        "add-slim", "add-fork", "add-layer", "add-tree"};
    // Index 0 and anything outside 1 to 8 give "add-default": 3 yields "add-dir", 9 falls back.
    if (supportTypeIndex >= 1 && supportTypeIndex <= 8)
        return QLatin1String(names[supportTypeIndex]);
    return QLatin1String(names[0]);
}

// Outside support mode the result is 1 whatever the state; inside it 2 stands for "add", 3 for
// "delete" and "edit" alike, 0 for any other state.
int8_t SupportSet::currentModeCode() const
{
    if (!WindowOpHub::getInstance()->isSupportMode)
        return 1;
    if (state == QLatin1String("add"))
        return 2;
    if (state == QLatin1String("delete") || state == QLatin1String("edit"))
        return 3;
    return 0;
}

// Looks for the pointer in highlightParts; the part's own isHighlighted(), which the edit
// selection goes by, is asked separately.
bool SupportSet::isPartHighlighted(SupportPart* part) const
{
    return std::find(highlightParts.begin(), highlightParts.end(), part) != highlightParts.end();
}

void SupportSet::flushPendingRemovals()
{
    if (!secondClickPending && !treeAddActive)
        highlightParts.clear();
    for (SupportGroup* group : groupsSnapshot()) {
        // pendingAdded holds previews that have no undo record yet. A press that keeps a preview
        // empties the list itself, so kept parts are not removed here.
        if (group->pendingAdded.empty())
            continue;
        group->removeParts(group->pendingAdded, true);
        group->pendingAdded.clear();
    }
}

void SupportSet::refreshAllGroups()
{
    for (SupportGroup* group : groupsSnapshot()) {
        group->abandonPendingEdit(false);
        group->abandonTreePreview();
    }
    secondClickPending = false;
    bridgeMode = false;
    treeAddActive = false;
    treeContinuation = false;
    currentModelId = -1;
    highlightParts.clear();
}

// Parts that are not highlighted are skipped, and the set absorbs repeats. The model's entry is
// created even when no part qualifies.
void SupportSet::addToEditSelection(int modelId, const std::vector<SupportPart*>& list)
{
    QSet<SupportPart*>& selected = editSelection[modelId];
    for (SupportPart* part : list)
        if (part->isHighlighted())
            selected.insert(part);
}

// Takes the highlight off the listed parts and drops them from the set; an entry left empty goes
// too. Without a group the model's whole entry is dropped and the parts are not touched.
void SupportSet::removeFromEditSelection(int modelId, const std::vector<SupportPart*>& list)
{
    SupportGroup* group = findSupportGroup(modelId);
    auto entry = editSelection.find(modelId);
    if (group && entry != editSelection.end()) {
        QMutexLocker lock(&group->mutex);
        for (SupportPart* part : list) {
            part->clearHighlight();
            entry->remove(part);
        }
    }
    if (!group || (entry != editSelection.end() && entry->isEmpty()))
        editSelection.remove(modelId);
}

void SupportSet::clearEditSelection()
{
    for (SupportGroup* group : groupsSnapshot())
        group->clearSelection();
    editSelection.clear();
}

void SupportSet::deleteSelectedParts()
{
    std::vector<SupportUndoRecord> records;
    for (SupportGroup* group : groupsSnapshot()) {
        std::vector<SupportPart*> taken;
        {
            // The copy becomes the record's parts. The braces release the group's mutex before
            // undoMutex is taken further down, which keeps the lock order.
            QMutexLocker lock(&group->mutex);
            taken.assign(group->selection.begin(), group->selection.end());
        }
        if (taken.empty())
            continue;
        group->unhighlightSelection(false);
        group->removeSelection(false);
        SupportUndoRecord record;
        record.kind = SupportUndoRecord::partsTakenOut;
        record.modelId = group->modelId;
        record.parts.push_back(taken);
        records.push_back(record);
    }
    // One step for the user: every group's removal is kept, chained so that
    // undo and redo take them together. Only a removal that spans several
    // groups starts a fresh list; one group's removal joins its history like
    // any other edit.
    if (records.size() == 1) {
        pushUndoRecord(records.front());
    } else if (!records.empty()) {
        std::lock_guard<std::recursive_mutex> lock(undoMutex);
        clearUndoRedoList();
        // pushUndoRecord would empty the list at each change of model and keep only the last
        // group's record, so the records are stored directly. With three groups the first is
        // chained forward, the second both ways, the third back. undoGroup ends as the last model,
        // so a later edit there joins the list.
        for (size_t i = 0; i < records.size(); ++i) {
            records[i].pairedWithPrevious = i > 0;
            records[i].pairedWithNext = i + 1 < records.size();
            undoGroup = records[i].modelId;
            storeRecordLocked_(records[i]);
        }
    }
    emit WindowOpHub::getInstance()->updateRequestSig();
}

void SupportSet::switchEditorState(const QString& newState)
{
    static const QStringList states{QStringLiteral("add"), QStringLiteral("delete"), QStringLiteral("edit")};
    // The list's order matches the values setCurrentSupportStatus gives supportStateIndex: 0, 1,
    // 2. Unknown names change nothing.
    const int index = states.indexOf(newState);
    if (index < 0)
        return;
    setSupportStateIndex(index);
    setCurrentSupportStatus(newState);
}

void SupportSet::deleteMarkedSupports()
{
    if (state == QLatin1String("delete"))
        deleteSelectedParts();
}

void SupportSet::escapeEdit()
{
    refreshAllGroups();
    if (!WindowOpHub::getInstance()->isSupportMode || supportStateIndex != 2)
        return;
    emit supportStateIndex_Notify();
    setCurrentSupportStatus(QStringLiteral("edit"));
}
