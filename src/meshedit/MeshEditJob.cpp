/*
 * Carries the steps that mesh-editing jobs share, from reading and swapping a model's triangles to
 * closing the run. A derived job reports its changes in finish(), which runs before the collected
 * edit is handed to the operation under the run key copied from the record. Snapshots returned
 * here hold the state before the edit, for the derived job to pass on.
 */
#include "meshedit/MeshEditJob.h"

#include <QMutexLocker>

#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/SimpleVertexBackup.h"
#include "jobs/GuiThreadBake.h"
#include "meshedit/InnerShellKeeper.h"
#include "meshedit/MeshEditOperation.h"
#include "meshedit/MeshSnapshot.h"
#include "scene/LoadedFileListModel.h"
#include "tools/OperationHelpers.h"

MeshEditJob::MeshEditJob(MeshEditOperation* operation, const OperationRecord& rec, const QString& jobName)
    : record(rec), op(operation), runKey(qint64(rec.params[MeshEditOperation::runKeySlot]))
{
    name = jobName;
}

// With nothing added the edit stays empty: the view is not refreshed, but the run is still closed.
void MeshEditJob::finish(SceneEdit&) {}

void MeshEditJob::done_Slot(Job* dat)
{
    SceneEdit edit;
    finish(edit);
    // Asked before closeRun, which is given the edit by move.
    if (!edit.empty())
        refreshViewAfterTransform(); // the status line and panels follow the new meshes
    if (op)
        op->closeRun(runKey, std::move(edit));
    MeshEditOperation::finishJob(this, refreshModelList, layoutFollowUp);
    dat->deleteLater();
}

void MeshEditJob::deselect(LoadedFileListModel* list, Model* model)
{
    list->selectModel(model, false);
    model->_m_selected = model->_m_listSelected = false;
}

std::shared_ptr<MeshSnapshot> MeshEditJob::bakeBeforeNewModels(Model* model, QVector3D& position, float& lift)
{
    auto before = std::make_shared<MeshSnapshot>();
    // Taken before the bake, so that it holds the model with its turn and scale still pending.
    before->take(model);
    const bool live = changeOnGuiThread(model, [&position, &lift](Model* m) {
        // Position and lift are read right after the bake, in the same call, so they belong to the
        // baked mesh.
        m->applyTransform(false, nullptr, nullptr);
        position = m->_m_position;
        lift = m->_m_lift;
        return true;
    });
    return live ? before : nullptr;
}

bool MeshEditJob::takeSelectedTriangles(Model* model, const QVector<char>& mask, std::vector<Triangle>& triangles,
                                        std::vector<bool>& selected)
{
    constexpr int removed = int(MeshElement::removedFlag >> 28);
    QMutexLocker lock(&model->_m_mutex);
    const int slotCount = int(model->_m_mesh.triangleCount());
    // The mask has one entry per slot, removed ones included. On a different count both outputs
    // stay untouched.
    if (slotCount != mask.size())
        return false;
    for (int i = 0; i < slotCount; ++i) {
        Triangle t;
        QVector3D normal;
        int flags = 0;
        model->_m_mesh.triangleAt(i, t.data(), &normal, &flags);
        if (flags == removed)
            continue;
        // Both lists grow in step: with slot 1 of four removed, the mask 0, 1, 1, 0 gives three
        // triangles selected as false, true, false.
        triangles.push_back(t);
        selected.push_back(mask[i] != 0);
    }
    return true;
}

std::shared_ptr<MeshSnapshot> MeshEditJob::replaceWholeMesh(Model* model, const std::vector<Triangle>& triangles,
                                                            std::shared_ptr<MeshSnapshot> before)
{
    // A caller that has already baked the model passes its earlier snapshot, as one taken now
    // would hold the baked state.
    if (!before) {
        before = std::make_shared<MeshSnapshot>();
        before->take(model);
    }
    InnerShellKeeper cavity;
    // Must precede clearMesh, as it reads the old element range.
    cavity.note(model);
    {
        QMutexLocker lock(&model->_m_mutex);
        clearBackupStack(&model->_m_areaSelectBackups);
        model->clearMesh();
        for (const Triangle& t : triangles)
            model->_m_mesh.addTriangle(t[0], t[1], t[2]);
        model->_m_mesh.finalizeVertices();
        model->resetSlicePreprocess(true);
        model->setBufferDirty(true);
    }
    // Called after the block has released the mutex, because regroup locks it itself.
    cavity.regroup(model);
    return before;
}
