/*
 * Picks the models to repair, starts the background job that edits their meshes, and on undo
 * restores each mesh from its own backup list. A record pairs model pointers with serials by
 * index, and both redo and undo check that pair before they touch a model.
 */
#include "tools/AutoModelRepairOp.h"

#include <QMutexLocker>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "tools/AutoModelRepairJob.h"
#include "core/ViewStatePort.h"

namespace {

bool isLive(const OperationRecord& record, int i)
{
    // An index past the end of the serials is looked up with serial 0.
    const quint64 serial = i < record.modelSerials.size() ? record.modelSerials.at(i) : 0;
    Model* model = record.models.at(i);
    // The set is asked first, so a pointer it no longer holds is never dereferenced.
    return ModelSet::getInstance()->contains(model, serial) && !model->_m_deleted;
}

} // namespace

AutoModelRepairOp::AutoModelRepairOp() : ToolsBase(QStringLiteral("autoModelRepair")) {}

bool AutoModelRepairOp::gatherOperation(OperationRecord& record, QString type, QString value)
{
    Q_UNUSED(type)
    Q_UNUSED(value)
    record.models.clear();
    for (Model* model : ModelSet::getInstance()->models()) {
        if (model->_m_visible && model->_m_selected && !model->_m_deleted)
            record.models.append(model);
    }
    return !record.models.isEmpty();
}

// A model deleted since the record was made is passed over, as undo passes
// over it: were the others left unrepaired, their next undo would take back
// an earlier repair of theirs.
void AutoModelRepairOp::redo(OperationRecord& record)
{
    bool anyLive = false;
    for (int i = 0; i < record.models.size(); ++i)
        anyLive = anyLive || isLive(record, i);
    if (!anyLive)
        return;
    auto* job = new AutoModelRepairJob(this, record);
    job->start();
}

void AutoModelRepairOp::undo(OperationRecord& record)
{
    for (int i = 0; i < record.models.size(); ++i) {
        if (!isLive(record, i))
            continue;
        Model* model = record.models.at(i);
        // Held to the end of this pass, so the restore and both flags change under one lock.
        QMutexLocker lock(&model->_m_mutex);
        if (!model->_m_mesh.restoreFromSimpleVertex(&model->_m_autoRepairBackups))
            continue;
        model->setBufferDirty(true);
        model->resetSlicePreprocess(true);
    }
    // Sent once, after the last model's lock is released, even if nothing was restored.
    emit ViewStatePort::instance()->updateRequestSig();
}
