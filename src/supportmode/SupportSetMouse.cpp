// Mouse input of the support editor. The window's handlers only queue event
// codes; the render pass drains the queue after its pick step, when the
// frame's pick result is at hand and the view's context is current.
#include "supportmode/SupportSet.h"

#include "core/Model.h"
#include "core/ModelSet.h"
#include "scene/ModelHintData.h"
#include "scene/MoveGizmoShow.h"
#include "scene/QmlSignalProxy.h"
#include "scene/WindowOpHub.h"
#include "support/SupportEngine.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

#include <QMutexLocker>

void SupportSet::queueMouseEvent_(uint8_t code)
{
    // The window's handlers have moved the view's mouse to the event.
    const QPointF position = WindowOpHub::getInstance()->mousePos;
    // Repeated events between two frames collapse into the last one.
    if (!mouseQueue.empty() && mouseQueue.back().code == code)
        mouseQueue.back().position = position;
    else
        mouseQueue.push_back({code, position});
}

void SupportSet::OnDoubleClick()
{
    QMutexLocker lock(&mouseQueueMutex);
    queueMouseEvent_(DoubleClick);
}

void SupportSet::OnLeftMousePress(Qt::MouseButton button, Qt::KeyboardModifiers modifier)
{
    QMutexLocker lock(&mouseQueueMutex);
    queueMouseEvent_(Press);
    pressButton = int(button);
    mouseModifiers = int(modifier);
}

void SupportSet::OnLeftMousePressMove(Qt::MouseButtons button, Qt::KeyboardModifiers modifier)
{
    QMutexLocker lock(&mouseQueueMutex);
    queueMouseEvent_(PressMove);
    moveButtons = int(button);
    mouseModifiers = int(modifier);
}

void SupportSet::OnLeftMouseReleaseMove()
{
    QMutexLocker lock(&mouseQueueMutex);
    queueMouseEvent_(ReleaseMove);
}

void SupportSet::OnLeftMouseRelease(Qt::MouseButton, Qt::KeyboardModifiers)
{
    QMutexLocker lock(&mouseQueueMutex);
    queueMouseEvent_(Release);
}

bool SupportSet::OnWheelEvent(int)
{
    return false;
}

void SupportSet::processQueuedMouseEvents(const PickAt& pickAt)
{
    QMutexLocker lock(&mouseQueueMutex);
    WindowOpHub* view = WindowOpHub::getInstance();
    const QPointF pointer = view->mousePos;
    for (const QueuedMouseEvent& event : mouseQueue) {
        if (pickAt) {
            pickAt(event.position);
            // The window's press decided "on a model" from whatever pick was
            // done before it came, often at the mouse's earlier place; this
            // frame's pick looked where the press landed.
            if (event.code == Press)
                view->dragOnModel = view->isHoverModel;
        }
        switch (event.code) {
        case DoubleClick: OnDoubleClick_delay(); break;
        case Press: OnLeftMousePress_delay(); break;
        case PressMove: OnLeftMousePressMove_delay(); break;
        case ReleaseMove: OnLeftMouseReleaseMove_delay(); break;
        case Release: OnLeftMouseRelease_delay(); break;
        default: break;
        }
    }
    mouseQueue.clear();
    // The frame goes on with the pick under the mouse.
    if (pickAt)
        pickAt(pointer);
}

bool SupportSet::pickedModelValid_(Model** model) const
{
    const WindowOpHub* view = WindowOpHub::getInstance();
    const std::vector<Model*> models = ModelSet::getInstance()->models();
    const int index = view->hoveredModelIndex;
    if (index < 0 || index >= int(models.size()) || !models[size_t(index)] || models[size_t(index)]->_m_deleted)
        return false;
    *model = models[size_t(index)];
    return true;
}

void SupportSet::OnLeftMousePress_delay()
{
    pressActive = true;
    if (supplementRunning())
        return;
    const WindowOpHub* view = WindowOpHub::getInstance();
    const int modifiers = mouseModifiers & int(Qt::KeyboardModifierMask);
    if (treeAddActive && pressButton == int(Qt::LeftButton) && modifiers == 0) {
        pressWhileTreeGrows_();
        return;
    }
    // A plain press beside every model drops the area-selected points.
    const bool offModels = view->isSupportMode && !view->isHoverModel && modifiers == 0;
    if (state == QLatin1String("edit") && pressButton == int(Qt::LeftButton)
        && (modifiers & ~int(Qt::ShiftModifier | Qt::ControlModifier)) == 0) {
        if (secondClickPending || bridgeMode) {
            pressInBridgeMode_();
            return;
        }
        if (view->isSupportMode && view->isHoverModel && view->dragOnModel)
            pressInEditState_(modifiers == int(Qt::ControlModifier));
        else if (offModels && !editTargetActive && !secondClickPending)
            clearAreaPoints_();
        else if (editTargetActive)
            resetEditTarget();
        return;
    }
    if (offModels)
        clearAreaPoints_();
    if (pressButton != int(Qt::LeftButton) || modifiers != 0) {
        if (editTargetActive && (!view->isSupportMode || offModels || !view->dragOnModel))
            resetEditTarget();
        return;
    }
    if (!view->isSupportMode || !view->isHoverModel || !view->dragOnModel) {
        if (editTargetActive)
            resetEditTarget();
        return;
    }
    if (state == QLatin1String("delete")) {
        pressInDeleteState_();
        return;
    }
    if (state != QLatin1String("add"))
        return;
    Model* model = view->hoveredModel;
    if (!model || model->_m_deleted)
        return;
    SupportGroup* group = getSupportGroup(model->_m_id);
    currentModelId = model->_m_id;
    const QString kind = addKindName();
    if (mbRealTimeAddSup && kind != QLatin1String("add-dir") && kind != QLatin1String("add-turn-dir")) {
        // The press keeps the preview that followed the mouse.
        if (group->pendingAdded.empty())
            return;
        SupportUndoRecord record;
        record.kind = SupportUndoRecord::partsAdded;
        record.modelId = group->modelId;
        record.parts.push_back(group->pendingAdded);
        pushUndoRecord(record);
        highlightParts.clear();
        group->pendingAdded.clear();
        // The kept preview is a tree's trunk when its placement made one.
        treeAddActive = kind == QLatin1String("add-tree") && treeAnchorKnown;
        treeContinuation = treeAddActive;
        QmlSignalProxy::getInstance()->statusBarAllChange();
        return;
    }
    group->addSupportAtCursor(false);
    // The placer starts a tree when it built a trunk of "add-tree".
    treeAddActive = treeContinuation;
}

// A press while a tree grows: over a model it keeps the branch shown, beside
// the models it ends the tree.
void SupportSet::pressWhileTreeGrows_()
{
    const WindowOpHub* view = WindowOpHub::getInstance();
    if (view->isHoverModel) {
        Model* model = nullptr;
        if (!pickedModelValid_(&model))
            return;
        currentModelId = model->_m_id;
        getSupportGroup(model->_m_id)->commitTreeBranch();
        return;
    }
    if (SupportGroup* group = findSupportGroup(currentModelId))
        group->abandonTreePreview();
    treeAddActive = false;
    treeContinuation = false;
    currentModelId = -1;
    highlightParts.clear();
}

// A press while a bridge waits for its far end: on the bridge's model it
// keeps the bridge shown (or counts a miss), anywhere else it ends the
// bridge.
void SupportSet::pressInBridgeMode_()
{
    const WindowOpHub* view = WindowOpHub::getInstance();
    SupportGroup* group = findSupportGroup(currentModelId);
    if (group && view->isHoverModel && view->hoveredModel && view->hoveredModel->_m_id == currentModelId) {
        group->commitBridge();
        return;
    }
    if (group)
        group->abandonPendingEdit(false);
    bridgeMode = false;
    secondClickPending = false;
    currentModelId = -1;
    highlightParts.clear();
}

// A press on a support part toggles the whole support it belongs to; a
// press on the model itself does nothing.
void SupportSet::pressInDeleteState_()
{
    const WindowOpHub* view = WindowOpHub::getInstance();
    Model* model = nullptr;
    if (view->hoveredFaceIndex != -1 || !pickedModelValid_(&model))
        return;
    SupportGroup* group = getSupportGroup(model->_m_id);
    QMutexLocker lock(&group->mutex);
    const int index = view->hoveredSupportIndex;
    if (index < 0 || index >= group->parts.size())
        return;
    SupportPart* part = group->parts[index];
    QVector<SupportPart*> touched;
    if (part->isHighlighted()) {
        group->releaseConnectedParts(part, touched);
        for (int i = group->selection.size() - 1; i >= 0; --i)
            if (!group->selection[i]->isHighlighted())
                group->selection.removeAt(i);
    } else {
        group->collectConnectedParts(part, touched);
        group->selection += touched;
    }
}

// A press in the state "edit": on a ringed joint the gizmo may carry
// moves it, elsewhere the group picks the pressed support's chain for a
// drag; with Control the picked supports add up.
void SupportSet::pressInEditState_(bool ctrl)
{
    if (secondClickPending || bridgeMode) {
        SupportGroup* group = findSupportGroup(currentModelId);
        if (group)
            group->abandonPendingEdit(false);
        secondClickPending = false;
        return;
    }
    const WindowOpHub* view = WindowOpHub::getInstance();
    Model* model = nullptr;
    // The gizmo moves a joint whose attached parts it can rebuild.
    auto gizmoCarries = [](SupportPart* joint, SupportGroup* group) {
        return joint && joint->type == Joint && group->jointAttachments(joint, group->jointPillars);
    };
    if (editTargetActive) {
        // A press on a gizmo arrow grabs it; elsewhere the gizmo goes.
        if (!pickedModelValid_(&model))
            return;
        SupportGroup* group = getSupportGroup(model->_m_id);
        pickGizmoAxis();
        if (hintPart != editTarget && gizmoAxis == -1)
            resetEditTarget();
        if (hintPart && hintPart->type == Joint) {
            if (gizmoCarries(hintPart, group)) {
                setEditTarget(hintPart, group);
                clearHoverHint();
            } else {
                pressForEdit_(group, ctrl);
            }
        } else if (!hintPart && gizmoAxis >= 0) {
            dragArmed = true;
        }
        if (editTargetActive)
            return;
    }
    if (view->hoveredFaceIndex != -1 || !pickedModelValid_(&model))
        return;
    SupportGroup* group = getSupportGroup(model->_m_id);
    if (currentModelId == -1)
        currentModelId = model->_m_id;
    if (!ctrl) {
        clearEditSelection();
        dragArmed = true;
    } else if (!group->selection.isEmpty()) {
        addToEditSelection(group->modelId, std::vector<SupportPart*>(group->selection.begin(), group->selection.end()));
        group->selection.clear();
    }
    if (gizmoCarries(hintPart, group)) {
        setEditTarget(hintPart, group);
        clearHoverHint();
        return;
    }
    pressForEdit_(group, ctrl);
    if (!gizmoPart)
        MoveGizmoShow::getInstance()->hide();
}

void SupportSet::pressForEdit_(SupportGroup* group, bool ctrl)
{
    pressLoadsSizes_ = true;
    group->onEditPress(ctrl);
    pressLoadsSizes_ = false;
}

// Hover in the state "edit": a joint one can drag is ringed; elsewhere the
// ring goes, and with it a gizmo no joint holds.
void SupportSet::hoverInEditState_()
{
    if (secondClickPending)
        return;
    const WindowOpHub* view = WindowOpHub::getInstance();
    Model* model = nullptr;
    if (!pickedModelValid_(&model))
        return;
    SupportGroup* group = findSupportGroup(model->_m_id);
    if (view->isHoverModel && group) {
        const bool onJoint = group->hoverJoint() == 1;
        if (!editTargetActive && onJoint) {
            resetEditTarget();
            return;
        }
        if (editTargetActive && onJoint) {
            if (hintPart == editTarget)
                ModelHintData::getInstance()->clearAll(true);
            return;
        }
    }
    if (!editTargetActive)
        resetEditTarget();
    clearHoverHint();
}

void SupportSet::OnLeftMousePressMove_delay()
{
    if (supplementRunning())
        return;
    const bool shiftDrag = (moveButtons & int(Qt::LeftButton)) != 0
                           && (mouseModifiers & int(Qt::KeyboardModifierMask)) == int(Qt::ShiftModifier);
    if (state != QLatin1String("edit") && !shiftDrag)
        return;
    if (gizmoAxis >= 0) {
        if (editTargetGroup)
            editTargetGroup->moveJointAlongAxis();
        emit WindowOpHub::getInstance()->updateRequestSig();
        return;
    }
    if (gizmoAxis != -1 || dragKind == 0)
        return;
    // The drag stays with the group whose chain the press picked.
    if (!dragGroup || !supportGroups.contains(dragGroup)) {
        dragGroup = nullptr;
        for (SupportGroup* group : groupsSnapshot()) {
            if (!group->selection.isEmpty()) {
                dragGroup = group;
                break;
            }
        }
    }
    if (dragGroup)
        dragGroup->onSelectionDrag();
}

void SupportSet::OnLeftMouseReleaseMove_delay()
{
    const WindowOpHub* view = WindowOpHub::getInstance();
    if (pressActive || supplementRunning())
        return;
    // Leaving the model drops the real-time preview.
    if (!view->isHoverModel && state == QLatin1String("add")) {
        flushPendingRemovals();
        previewGroup = nullptr;
    }
    const int x = int(view->mousePos.x()), y = int(view->mousePos.y());
    const bool moved = x != lastMouseX || y != lastMouseY;
    lastMouseX = x;
    lastMouseY = y;
    if (state == QLatin1String("edit") && (secondClickPending || bridgeMode)) {
        if (SupportGroup* group = findSupportGroup(currentModelId); group && moved)
            group->previewBridge();
        return;
    }
    if (state == QLatin1String("add") && treeAddActive) {
        hoverWhileTreeGrows_(moved);
        return;
    }
    if (state == QLatin1String("edit")) {
        hoverInEditState_();
        return;
    }
    if (state != QLatin1String("add") || !moved || !mbRealTimeAddSup || secondClickPending)
        return;
    const QString kind = addKindName();
    if (kind == QLatin1String("add-dir") || kind == QLatin1String("add-turn-dir"))
        return;
    // Over a support part (the preview itself among them) the preview stays.
    Model* model = nullptr;
    if (!view->isHoverModel || view->hoveredFaceIndex < 0 || !pickedModelValid_(&model))
        return;
    SupportGroup* group = findSupportGroup(model->_m_id);
    if (!group)
        return;
    if (previewGroup != group) {
        if (previewGroup)
            flushPendingRemovals();
        previewGroup = group;
    }
    if (group->engine && group->engine->isPrepared())
        group->previewAtCursor();
}

// Over a face of the tree's own model the branch follows the cursor.
void SupportSet::hoverWhileTreeGrows_(bool moved)
{
    const WindowOpHub* view = WindowOpHub::getInstance();
    Model* model = nullptr;
    if (!moved || !view->isHoverModel || view->hoveredFaceIndex < 0 || !pickedModelValid_(&model)
        || model->_m_id != currentModelId)
        return;
    if (SupportGroup* group = findSupportGroup(model->_m_id))
        group->previewTreeBranch();
}

void SupportSet::OnLeftMouseRelease_delay()
{
    WindowOpHub::getInstance()->dragOnModel = false;
    pressActive = false;
    const bool shiftRelease = pressButton == int(Qt::LeftButton)
                              && (mouseModifiers & int(Qt::KeyboardModifierMask)) == int(Qt::ShiftModifier);
    if (state == QLatin1String("edit") || shiftRelease) {
        // The drag's parts get the record that closes its undo pair.
        if (dragKind != 0 && dragGroup && supportGroups.contains(dragGroup))
            dragGroup->finishEditDrag();
        dragGroup = nullptr;
        if (editTargetGroup)
            editTargetGroup->finishEditDrag();
    }
    if (!secondClickPending)
        highlightParts.clear();
}

void SupportSet::OnDoubleClick_delay()
{
    // Double clicks end operations of the "edit" state only.
    if (state != QLatin1String("edit"))
        return;
    if (secondClickPending || bridgeMode) {
        secondClickPending = false;
        // The first press of the double click kept a bridge the user did
        // not mean: it is taken back. A press that kept none leaves the
        // bridges before it.
        if (SupportGroup* group = findSupportGroup(currentModelId))
            group->abandonPendingEdit(group->bridgeClicks > 0);
        bridgeMode = false;
        currentModelId = -1;
        return;
    }
    const WindowOpHub* view = WindowOpHub::getInstance();
    Model* model = nullptr;
    if (!view->isHoverModel || view->hoveredFaceIndex != -1 || !pickedModelValid_(&model))
        return;
    SupportGroup* group = findSupportGroup(model->_m_id);
    if (!group)
        return;
    ModelHintData::getInstance()->clearAll(true);
    hintPart = nullptr;
    group->beginBridge();
    secondClickPending = bridgeMode;
    if (bridgeMode) {
        // The bridge takes over from the picked support and the gizmo.
        editSelection.remove(group->modelId);
        dragArmed = false;
        dragKind = 0;
        resetEditTarget();
    }
}
