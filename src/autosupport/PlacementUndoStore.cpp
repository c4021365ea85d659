/*
 * Keeps the placement of models under step keys and writes it back on undo. A caller takes a key
 * from newStepKey, saves models under it and later hands it to restore, which looks each model up
 * in the scene again. Saved entries stay after a restore. mutex_ guards only the store's own map
 * and key counter, not the models.
 */
#include "autosupport/PlacementUndoStore.h"

#include <QMutexLocker>

#include "core/ElementMesh.h"
#include "core/GuiRenderLock.h"
#include "core/Model.h"
#include "core/ModelSet.h"

PlacementUndoStore::PlacementUndoStore() = default;
PlacementUndoStore::~PlacementUndoStore() = default;

int PlacementUndoStore::newStepKey()
{
    QMutexLocker lock(&mutex_);
    return nextKey_++;
}

void PlacementUndoStore::put_(int step, Saved saved)
{
    QMutexLocker lock(&mutex_);
    QVector<Saved>& list = steps_[step];
    for (Saved& s : list) {
        if (s.modelId == saved.modelId && s.serial == saved.serial) {
            s = std::move(saved);
            return;
        }
    }
    list.append(std::move(saved));
}

void PlacementUndoStore::savePosition(int step, Model* model)
{
    // The mesh pointer stays null, which tells restoreModel_ to put back the position alone.
    Saved saved;
    saved.modelId = model->_m_id;
    saved.serial = model->_m_serial;
    saved.position = model->_m_position;
    put_(step, std::move(saved));
}

void PlacementUndoStore::saveMeshAndPosition(int step, Model* model)
{
    Saved saved;
    saved.modelId = model->_m_id;
    saved.serial = model->_m_serial;
    saved.position = model->_m_position;
    saved.mesh = std::make_shared<ElementMesh>();
    saved.mesh->copyFrom(model->_m_mesh);
    saved.boxMin = model->_m_boxMin;
    saved.boxMax = model->_m_boxMax;
    saved.boxSize = model->_m_boxSize;
    saved.boxCentre = model->_m_boxCentre;
    put_(step, std::move(saved));
}

bool PlacementUndoStore::holds(int step) const
{
    QMutexLocker lock(&mutex_);
    return steps_.contains(step);
}

bool PlacementUndoStore::restore(int step)
{
    QVector<Saved> list;
    {
        QMutexLocker lock(&mutex_);
        // Working on a copy releases mutex_ before any render or model lock is taken. The copied
        // entries share their meshes, which stay alive even if put_ replaces an entry meanwhile.
        list = steps_.value(step);
    }
    if (list.isEmpty())
        return false;
    const ModelSet* scene = ModelSet::getInstance();
    for (const Saved& saved : qAsConst(list)) {
        Model* model = scene->getModelById(saved.modelId);
        if (model && scene->contains(model, saved.serial) && !model->_m_deleted)
            restoreModel_(model, saved);
    }
    // True means the step had entries, even if every model was passed over.
    return true;
}

void PlacementUndoStore::restoreModel_(Model* model, const Saved& saved)
{
    // The render pass draws the model by its placement, read under the
    // render mutex without the model's lock.
    GuiRenderLock frame;
    // Taken after the render lock and, as locals are destroyed in reverse order, released before
    // it.
    QMutexLocker lock(&model->_m_mutex);
    if (saved.mesh) {
        model->_m_mesh.copyFrom(*saved.mesh);
        model->_m_mesh.setElementsDirty(true);
        model->_m_boxMin = saved.boxMin;
        model->_m_boxMax = saved.boxMax;
        model->_m_boxSize = saved.boxSize;
        model->_m_boxCentre = saved.boxCentre;
        model->setBufferDirty(true);
    }
    model->_m_position = saved.position;
    model->resetSlicePreprocess(true);
}
