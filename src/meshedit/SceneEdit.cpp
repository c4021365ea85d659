#include "meshedit/SceneEdit.h"

#include <QMutexLocker>

#include <algorithm>

#include "core/GuiRenderLock.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "jobs/JobSequence.h"
#include "meshedit/MeshSnapshot.h"
#include "scene/LoadedFileListModel.h"
#include "scene/WindowOpHub.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "tools/OperationHelpers.h"

namespace {

bool listed(Model* model, quint64 serial)
{
    return ModelSet::getInstance()->contains(model, serial) && !model->_m_deleted;
}

// Off the plate, nothing of the view goes on naming the model: a check's
// highlight of it would stay drawn where it stood, and freeing it later would
// leave the frames a dangling pointer.
void forgetOffPlate(const Model* model)
{
    GuiRenderLock frame;
    WindowOpHub::getInstance()->forgetModel(model);
}

void park(Model* model)
{
    if (!ModelSet::getInstance()->removeModel(model))
        return;
    forgetOffPlate(model);
}

void bringBack(Model* model)
{
    if (!ModelSet::getInstance()->contains(model))
        ModelSet::getInstance()->addModel(model);
}

// Back at their old places in the list, first place first.
void putSupportsBack(const SceneEdit::SupportRemoval& removal)
{
    SupportGroup* group = SupportSetPort::instance()->findSupportGroup(removal.modelId);
    if (!group)
        return;
    {
        QMutexLocker lock(&group->mutex);
        for (const auto& entry : removal.parts) {
            if (group->parts.contains(entry.second))
                continue;
            group->parts.insert(std::min(entry.first, int(group->parts.size())), entry.second);
            entry.second->setDirty(true);
        }
    }
    emit group->statusBatChangeSig();
}

void takeSupportsOut(const SceneEdit::SupportRemoval& removal)
{
    SupportGroup* group = SupportSetPort::instance()->findSupportGroup(removal.modelId);
    if (!group)
        return;
    std::vector<SupportPart*> list;
    for (const auto& entry : removal.parts)
        list.push_back(entry.second);
    group->removeParts(list, false);
    emit group->statusBatChangeSig();
}

void refreshScene()
{
    emit LoadedFileListModel::getInstance()->requestSyncWithModelSet();
    refreshViewAfterTransform();
}

} // namespace

void SceneEdit::freeParked(const std::vector<Model*>& models)
{
    static std::vector<Model*> waiting;
    ModelSet* scene = ModelSet::getInstance();
    for (Model* model : models)
        if (!scene->contains(model) && std::find(waiting.begin(), waiting.end(), model) == waiting.end())
            waiting.push_back(model);
    if (!JobSequence::getInstance()->isIdle())
        return;
    for (Model* model : waiting) {
        forgetOffPlate(model);
        delete model;
    }
    waiting.clear();
}

void SceneEdit::addChange(Model* model, std::shared_ptr<MeshSnapshot> before)
{
    auto after = std::make_shared<MeshSnapshot>();
    after->take(model);
    changes.push_back({model, model->_m_serial, std::move(before), std::move(after)});
}

void SceneEdit::noteAdded(Model* model)
{
    added.push_back({model, model->_m_serial, false});
}

void SceneEdit::noteRemoved(Model* model)
{
    removed.push_back({model, model->_m_serial, false});
    forgetOffPlate(model);
}

std::vector<Model*> SceneEdit::parkedOn(bool undone) const
{
    std::vector<Model*> out;
    for (const SceneModel& entry : undone ? added : removed)
        if (!entry.gone)
            out.push_back(entry.model);
    return out;
}

void SceneEdit::swapSides_(std::vector<SceneModel>& leaving, const std::vector<SceneModel>& coming)
{
    for (SceneModel& entry : leaving) {
        if (entry.gone)
            continue;
        // Deleted by the user while the scene held it: the scene frees it.
        if (!listed(entry.model, entry.serial)) {
            entry.gone = true;
            continue;
        }
        park(entry.model);
    }
    for (const SceneModel& entry : coming)
        if (!entry.gone)
            bringBack(entry.model);
}

void SceneEdit::retakeResults()
{
    for (MeshChange& change : changes)
        if (listed(change.model, change.serial))
            change.after->take(change.model);
}

void SceneEdit::restoreAll_(bool results) const
{
    // The frames draw each model by its mesh and placement without the
    // model's lock: they see every model before the step or after it. Only
    // this long: the refresh after it reaches handlers that take the
    // render mutex themselves.
    GuiRenderLock frame;
    if (results) {
        for (const MeshChange& change : changes)
            if (listed(change.model, change.serial))
                change.after->restoreInto(change.model);
        return;
    }
    for (auto it = changes.rbegin(); it != changes.rend(); ++it)
        if (listed(it->model, it->serial))
            it->before->restoreInto(it->model);
}

void SceneEdit::revert()
{
    swapSides_(added, removed);
    restoreAll_(false);
    for (const SupportRemoval& removal : supportRemovals)
        putSupportsBack(removal);
    refreshScene();
}

void SceneEdit::reapply()
{
    restoreAll_(true);
    for (const SupportRemoval& removal : supportRemovals)
        takeSupportsOut(removal);
    swapSides_(removed, added);
    refreshScene();
}
